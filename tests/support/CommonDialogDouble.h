#pragma once

#include "platform/ui/CommonDialog.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <deque>
#include <functional>

namespace qrx::test {

// Stands for the user at every common dialog while it lives: each Show takes
// the next answer in line, which may set the dialog's properties and says
// whether it was accepted. A Show without an answer left is cancelled and
// fails the test. Every call is recorded with the properties it was given.
class CommonDialogDouble
{
public:
    struct Call
    {
        CommonDialog::Kind kind;
        QString filter;
        int filterIndex;
        QString initDir;
        QString fileName;
        QString defaultExt;
        QString dialogTitle;
        int flags;
        quint32 color;
        QString fontName;
        double fontSize;
        double min, max;
    };
    using Answer = std::function<bool(CommonDialog&)>;

    CommonDialogDouble()
    {
        CommonDialog::SetDouble([this](CommonDialog& d, CommonDialog::Kind kind) {
            calls.append(Call{kind, d.Filter, d.FilterIndex, d.InitDir, d.FileName, d.DefaultExt, d.DialogTitle,
                              d.Flags, d.Color, d.FontName, d.FontSize, d.Min, d.Max});
            if (answers.empty()) {
                ADD_FAILURE() << "a common dialog was shown that the test did not expect";
                return false;
            }
            Answer next = std::move(answers.front());
            answers.pop_front();
            return next(d);
        });
    }
    ~CommonDialogDouble() { CommonDialog::SetDouble({}); }
    CommonDialogDouble(const CommonDialogDouble&) = delete;
    CommonDialogDouble& operator=(const CommonDialogDouble&) = delete;

    // The user chooses this file.
    void ChooseFile(const QString& path)
    {
        answers.push_back([path](CommonDialog& d) {
            d.FileName = path;
            return true;
        });
    }
    void Cancel()
    {
        answers.push_back([](CommonDialog&) { return false; });
    }
    void Then(Answer answer) { answers.push_back(std::move(answer)); }

    std::deque<Answer> answers;
    QList<Call> calls;
};

} // namespace qrx::test
