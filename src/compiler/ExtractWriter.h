#pragma once

#include <filesystem>

#include "compiler/DefReader.h"
#include "compiler/ExtractPlan.h"
#include "model/RemovedOnSignal.h"

namespace spriteloom::compiler {

// A fresh hidden folder inside `parent` (".spriteloom-extract-..."), removed with everything in
// it when the object goes, and when a signal ends the process (RemovedOnSignal).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    RemovedOnSignal onSignal_;
};

// Writes every file of `plan` into its output folder, all or nothing:
//  - First every target is checked. Extract never writes outside the output folder and never
//    through a link: a symbolic link where it writes a file or makes a folder is refused, and so
//    is a folder, a device or a FIFO where it writes a file. An existing file is refused unless
//    `force` is set, and then only a regular file that may be written is replaced.
//  - Then each picture is decoded and written, one at a time, into a scratch folder inside the
//    output folder (made when missing), and the project after them; everything is synced to
//    disk once, and only then moved into place (without --force, a file that appeared meanwhile
//    is not replaced).
// A failure or a signal removes the scratch folder, and the output folder when it was made for
// this; the files that were there stay as they were. Failures raise ToolError naming the file.
void WriteExtract(const ExtractPlan& plan, const DefReader& def, bool force);

}  // namespace spriteloom::compiler
