// A dialog's resources found through CDialogResource: a missing file, dialog or control is a fault
// that names the dialog and the control, never a silent Cancel.

#include "ui/wx/common/CDialogResource.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace
{

using quenlark::test::TempDir;

// Each control id pairs a number with a name; errors name it as "name (IDnumber)", e.g. "title
// (ID1005)". The file names its controls "ID" plus the number, so kUrl matches the text control
// ID1004 and kTitle matches nothing.
constexpr CControlId kUrl{1004, "url"};
constexpr CControlId kTitle{1005, "title"};

class CDialogResourceTest : public testing::Test
{
protected:
    TempDir m_dir;
    // One dialog, dialogTest, holding a single text control named ID1004 inside a vertical sizer.
    const std::string m_file = m_dir.Write("test.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="dialogTest">
    <title>Test</title>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID1004"/></object>
    </object>
  </object>
</resource>
)");
};

} // namespace

TEST_F(CDialogResourceTest, FindsItsControlsAndReportsAMissingOneOrOneOfAnotherKindByName)
{
    wxDialog dialog;
    CDialogResource resource(m_file.c_str(), "dialogTest", dialog, nullptr);
    ASSERT_FALSE(resource.HasFailed()) << resource.GetError();
    EXPECT_NE(resource.Find<wxTextCtrl>(kUrl), nullptr);
    EXPECT_FALSE(resource.HasFailed());

    // A failed lookup turns HasFailed true, and its error names both the dialog and the control.
    EXPECT_EQ(resource.Find<wxTextCtrl>(kTitle), nullptr);
    EXPECT_TRUE(resource.HasFailed());
    EXPECT_NE(resource.GetError().find("dialogTest"), std::string::npos) << resource.GetError();
    EXPECT_NE(resource.GetError().find("title (ID1005)"), std::string::npos) << resource.GetError();

    // A fresh resource keeps the kind-mismatch error apart from the earlier one.
    CDialogResource again(m_file.c_str(), "dialogTest", dialog, nullptr);
    EXPECT_EQ(again.Find<wxCheckBox>(kUrl), nullptr) << "a text field is no check box";
    EXPECT_NE(again.GetError().find("url (ID1004)"), std::string::npos) << again.GetError();
}

TEST_F(CDialogResourceTest, AMissingFileOrDialogIsAFaultAndFindsNothing)
{
    const struct
    {
        std::string file;
        const char* dialog;
        const char* reported;
    } cases[] = {
        {m_dir.File("none.xrc"), "dialogTest", "cannot be loaded"},
        {m_file, "dialogOther", "the dialog dialogOther is missing"},
    };
    for (const auto& fault : cases)
    {
        wxDialog dialog;
        CDialogResource resource(fault.file.c_str(), fault.dialog, dialog, nullptr);
        EXPECT_TRUE(resource.HasFailed()) << fault.dialog;
        EXPECT_NE(resource.GetError().find(fault.reported), std::string::npos) << resource.GetError();
        EXPECT_EQ(resource.Find<wxTextCtrl>(kUrl), nullptr);
    }
    // The file was already loaded by the constructions above, so this checks the repeat load.
    EXPECT_TRUE(CDialogResource::LoadFileOnce(wxString::FromUTF8(m_file.c_str())))
        << "a file loaded once loads again without building its dialogs twice";
}
