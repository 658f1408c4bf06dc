/*
 * Runs the shared tree port contract checks on a CWxTreePort that wraps a real toolkit tree
 * control with a hidden root and single selection, inside a shown frame.
 */
#include "ui/wx/CWxTreePort.h"

#include "tests/support/TreePortContract.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

TEST(CWxTreePortTest, KeepsTheTreePortContractOnTheToolkitsTree)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* control = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    frame->Show();
    {
        // The port lives in its own scope, so it is gone before the frame and its control are
        // destroyed.
        CWxTreePort tree(control);
        quenlark::test::CheckTreePortContract(tree);
    }
    frame->Destroy();
}
