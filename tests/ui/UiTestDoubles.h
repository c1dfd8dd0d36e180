// Scripted stand-ins for the window's dialogs and message boxes: a runner that
// answers from a queue and remembers what it was shown, and a sink that
// records every message box.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "FileDialog.h"
#include "MessageSink.h"

namespace punctara::test {

class ScriptedDialogs : public DialogRunner {
 public:
  // Queues an accepted dialog; the filter position is the one offered unless given.
  void Accept(const QString& fileName, int filterIndex = 0) { answers_.push_back(Answer{fileName, filterIndex}); }
  void Cancel() { answers_.push_back(std::nullopt); }

  std::optional<DialogChoice> Run(const FileDialogSettings& dialog) override {
    shown.push_back(dialog);
    if (answers_.empty()) return std::nullopt;
    const std::optional<Answer> answer = answers_.front();
    answers_.pop_front();
    if (!answer) return std::nullopt;
    return DialogChoice{answer->FileName, answer->FilterIndex > 0 ? answer->FilterIndex : dialog.FilterIndex};
  }

  std::vector<FileDialogSettings> shown;  // the settings of every run, in order

 private:
  struct Answer {
    QString FileName;
    int FilterIndex;
  };
  std::deque<std::optional<Answer>> answers_;
};

class RecordingMessages : public MessageSink {
 public:
  struct Shown {
    bool Error;
    QString Caption;
    QString Text;
  };
  void ShowError(const QString& caption, const QString& text) override {
    shown.push_back({true, caption, text});
    if (whenShown) whenShown();
  }
  void ShowMessage(const QString& caption, const QString& text) override {
    shown.push_back({false, caption, text});
    if (whenShown) whenShown();
  }

  std::vector<Shown> shown;
  // Runs while each box is up, to look at the screen as the user sees it then.
  std::function<void()> whenShown;
};

}  // namespace punctara::test
