#pragma once

#include <QString>

#include <functional>

// Failures on demand, for tests: a full disk or a refused rename cannot be
// made on every machine that runs them. The file-system layer asks the hook
// before each step that can fail for want of space or rights; an answer other
// than 0 is the errno that step then fails with. Without a hook nothing fails.
class FsFaults
{
public:
    enum class Step {
        CopyFile,       // a copy's bytes are in its temporary file
        WriteTemporary, // a replacement's text is in its temporary file
        Reserve,        // room for a text written into the file itself
        Place,          // the temporary file takes the target's place
    };
    using Hook = std::function<int(Step step, const QString& path)>;

    static void SetHook(Hook hook);
    static int At(Step step, const QString& path);
};
