#pragma once

// The open/save file dialog as a test answers it: every request is kept, and the dialog answers
// with a fixed path, or is cancelled while that path is empty.

#include "ui/core/common/IFileDialogPort.h"

#include <string>
#include <vector>

namespace quenlark::test
{

class FakeFileDialog final : public IFileDialogPort
{
public:
    int DoModal(const FileDialogRequest& request, CUtf8String& path) override
    {
        requests.push_back(request);
        path = answer.c_str();
        return answer.empty() ? kFileDialogCancel : kFileDialogOk;
    }

    std::string answer;
    std::vector<FileDialogRequest> requests;
};

} // namespace quenlark::test
