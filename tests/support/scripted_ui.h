#pragma once
// A user interface for tests: records what the run shows and clicks
// "キャンセル" when told to.

#include <string>
#include <vector>

#include "seams/user_interface.h"

namespace velmora::testing {

class ScriptedUi : public UserInterface {
 public:
  void showMessage(std::optional<MessageKind> kind, std::optional<std::string> newCaption,
                   std::optional<std::string> text, std::optional<bool> modal) override {
    // Preparing a closed window forgets the last answer, as the real window does.
    if (!open) result = -1;
    open = true;
    if (kind) lastKind = *kind;
    if (newCaption) caption = *newCaption;
    if (text) {
      texts.push_back(*text);
      if (cancelAtText > 0 && static_cast<int>(texts.size()) == cancelAtText) result = 0;
      if (!cancelAtStatus.empty() && *text == cancelAtStatus) result = 0;
    }
    if (modal && *modal) {
      result = modalAnswer;
      open = false;  // a click closes the window
    }
  }
  void closeMessage() override {
    open = false;
    ++closes;
  }
  int messageResult() const override { return result; }
  int msgBox(const std::string& prompt, long, int defaultAnswer) override {
    boxes.push_back(prompt);
    return commandLine ? defaultAnswer : boxAnswer;
  }
  bool commandLineMode() const override { return commandLine; }
  void doEvents() override {
    if (++events == cancelAtEvent) result = 0;
  }
  void enableMainWindow(bool enabled) override { mainWindowEnabled = enabled; }

  // Script.
  int cancelAtText = 0;        // click "キャンセル" when this many texts were shown
  std::string cancelAtStatus;  // ... or when this text is shown
  long cancelAtEvent = 0;      // ... or when the window's events were looked at this many times
  int modalAnswer = 0;
  int boxAnswer = 1;
  bool commandLine = false;

  // Record.
  std::vector<std::string> texts;
  std::vector<std::string> boxes;
  std::string caption;
  MessageKind lastKind = MessageKind::Progress;
  int result = -1;
  int closes = 0;
  long events = 0;
  bool mainWindowEnabled = true;
  bool open = false;
};

}  // namespace velmora::testing
