/*
 * Runs the shared tree port and tree view contract checks against CWxTreePort wrapped around a
 * real wxTreeCtrl in a shown window. Each test builds a new frame and control through
 * OnToolkitTree, so no tree state carries over between tests.
 */
#include "ui/wx/tree/CWxTreePort.h"

#include "tests/support/TempDir.h"
#include "tests/support/TreePortContract.h"
#include "tests/support/TreeViewContract.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/imaglist.h>

#include <functional>

using namespace quenlark::test;

namespace
{

// Runs a check on the toolkit's tree control in a shown window, with the tree's 21 images.
void OnToolkitTree(const std::function<void(ITreePort&)>& check)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* control = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    // One blank 16x16 bitmap is added for each of TreeImages::kCount images, so every image index
    // the checks use exists.
    auto* images = new wxImageList(16, 16);
    for (int n = 0; n < TreeImages::kCount; ++n)
        images->Add(wxBitmap(16, 16));
    // AssignImageList gives the control ownership of the list, so it is not deleted here.
    control->AssignImageList(images);
    frame->Show();
    {
        // The port lives in its own block, so it is destroyed before the frame and its control
        // are.
        CWxTreePort tree(control);
        check(tree);
    }
    frame->Destroy();
}

} // namespace

TEST(CWxTreePortTest, KeepsTheTreePortContractOnTheToolkitsTree)
{
    OnToolkitTree([](ITreePort& tree) { CheckTreePortContract(tree); });
}

TEST(CWxTreePortTest, TheTreeViewsDecisionsHoldOnTheToolkitsTree)
{
    OnToolkitTree([](ITreePort& tree) {
        CheckDropRules(tree);
        CheckRemoveAndRename(tree);
        CheckTreeViewDecisions(tree);
    });
}

TEST(CWxTreePortTest, ChannelIconsJoinTheControlsImages)
{
    TempDir dir;
    // The check gets the temporary folder's path.
    OnToolkitTree([&dir](ITreePort& tree) { CheckIconImages(tree, dir.Path()); });
}
