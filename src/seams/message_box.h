#pragma once
// Message box buttons, icons and answers as the classic numeric codes that
// the run, the trees and the windows pass through UserInterface::msgBox:
// a button set plus an icon plus a default button, and the answer clicked.

namespace velmora::msgbox {

// Button sets.
inline constexpr long kOk = 0;
inline constexpr long kOkCancel = 1;
inline constexpr long kYesNo = 4;

// Icons.
inline constexpr long kCritical = 16;
inline constexpr long kQuestion = 32;
inline constexpr long kExclamation = 48;
inline constexpr long kInformation = 64;

// Answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

}  // namespace velmora::msgbox
