#pragma once
// What a text-entry view tells the keyboard: which keyboard, which return key, its look,
// secure entry, capitalisation and correction. Kept and readable; the keyboard follows them.
namespace qimu {

enum class UIKeyboardType : int {
  Default = 0,
  ASCIICapable = 1,
  NumbersAndPunctuation = 2,
  URL = 3,
  NumberPad = 4,
  PhonePad = 5,
  NamePhonePad = 6,
  EmailAddress = 7,
  DecimalPad = 8,
  Twitter = 9,
  WebSearch = 10,
};

enum class UIReturnKeyType : int {
  Default = 0,
  Go = 1,
  Google = 2,
  Join = 3,
  Next = 4,
  Route = 5,
  Search = 6,
  Send = 7,
  Yahoo = 8,
  Done = 9,
  EmergencyCall = 10,
};

enum class UIKeyboardAppearance : int { Default = 0, Dark = 1, Light = 2 };
inline constexpr UIKeyboardAppearance UIKeyboardAppearanceAlert = UIKeyboardAppearance::Dark;

enum class UITextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class UITextAutocorrectionType : int { Default = 0, No = 1, Yes = 2 };

struct UITextInputTraits {
  UIKeyboardType keyboardType = UIKeyboardType::Default;
  UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
  UIKeyboardAppearance keyboardAppearance = UIKeyboardAppearance::Default;
  UITextAutocapitalizationType autocapitalizationType = UITextAutocapitalizationType::Sentences;
  UITextAutocorrectionType autocorrectionType = UITextAutocorrectionType::Default;
  bool secureTextEntry = false;
  bool enablesReturnKeyAutomatically = false;
};

}  // namespace qimu
