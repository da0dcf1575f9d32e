#pragma once
// Why a web view is about to load an address, as its delegate is told.
namespace qimu {

enum class UIWebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5,
};

}  // namespace qimu
