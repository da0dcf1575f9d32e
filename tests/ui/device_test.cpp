/*
 * Pins the default device profile and checks that scoped overrides nest, with each guard putting
 * back the profile that was current before it.
 */
#include "platform/ui/ui_device.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(DeviceTest, DefaultsToAPhoneOnSystem83AndScopedProfilesRestoreThePreviousOne) {
  const DeviceProfile d = UIDevice::current();
  EXPECT_EQ(d.systemVersion, "8.3");
  EXPECT_EQ(d.idiom, UserInterfaceIdiom::Phone);
  EXPECT_TRUE(d.answersIdiom);
  EXPECT_DOUBLE_EQ(d.screenScale, 2.0);
  EXPECT_TRUE(d.offersScreenModes);
  ASSERT_TRUE(d.currentModePixelSize.has_value());
  EXPECT_EQ(*d.currentModePixelSize, (CGSize{750, 1334}));

  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  pad.model = "iPad";
  {
    ScopedDeviceProfile outer(pad);
    DeviceProfile old;
    old.systemVersion = "3.1.3";
    {
      ScopedDeviceProfile inner(old);
      EXPECT_EQ(UIDevice::current().systemVersion, "3.1.3");
    }
    // The inner guard is gone and the outer still holds, so this must be the pad, not the default.
    EXPECT_EQ(UIDevice::current(), pad);
  }
  EXPECT_EQ(UIDevice::current(), d);
}

}  // namespace
}  // namespace qimu
