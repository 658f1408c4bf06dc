// Where a column heading's image, bitmap and caption go.

#include "ui/core/downloads/CXHeaderCtrl.h"

#include <gtest/gtest.h>

TEST(CXHeaderCtrlTest, TheImageSitsLeftCentredAndTheCaptionTakesTheRest)
{
    CXHeaderCtrl header;
    // With a 16 by 16 image and the 6-pixel inset the expectations imply, the image of the item
    // spanning 100 to 220 runs from 106 to 122 and from (24 − 16) / 2 = 4 down to 20. The caption
    // starts 6 past the image at 128 and stops 6 short of the right edge at 214.
    header.SetImageSize(16, 16);
    const CXHeaderItemLayout layout =
        header.LayOutItem(CXHeaderRect{100, 0, 220, 24}, /*hasImage=*/true, /*hasBitmap=*/false);
    ASSERT_TRUE(layout.hasImage);
    EXPECT_EQ(layout.image, (CXHeaderRect{106, 4, 122, 20})) << "inside the spacing, vertically centred";
    EXPECT_EQ(layout.text, (CXHeaderRect{128, 0, 214, 24}));

    const CXHeaderItemLayout both =
        header.LayOutItem(CXHeaderRect{100, 0, 220, 24}, true, /*hasBitmap=*/true);
    ASSERT_TRUE(both.hasBitmap);
    EXPECT_EQ(both.bitmap, (CXHeaderRect{206, 8, 214, 16}));
    EXPECT_EQ(both.text, (CXHeaderRect{128, 0, 200, 24}));

    const CXHeaderItemLayout plain = header.LayOutItem(CXHeaderRect{0, 0, 80, 20}, false, false);
    EXPECT_FALSE(plain.hasImage);
    EXPECT_EQ(plain.text, (CXHeaderRect{6, 0, 74, 20}));
}

TEST(CXHeaderCtrlTest, ANarrowColumnClipsItsImageInsteadOfReachingTheNextColumn)
{
    CXHeaderCtrl header;
    header.SetImageSize(16, 16);
    // The inner edge of 40 to 62 is 62 − 6 = 56, so the image starting at 46 keeps only 10 of its
    // 16 pixels and leaves the caption no width.
    const CXHeaderItemLayout layout = header.LayOutItem(CXHeaderRect{40, 0, 62, 24}, true, false);
    ASSERT_TRUE(layout.hasImage);
    EXPECT_EQ(layout.image.left, 46);
    EXPECT_EQ(layout.image.right, 56) << "the image ends where the item's inner edge is";
    EXPECT_TRUE(layout.text.IsEmpty());

    // At 40 to 50 the inner edge, 44, lies before the image's start at 46.
    EXPECT_FALSE(header.LayOutItem(CXHeaderRect{40, 0, 50, 24}, true, false).hasImage) << "no room at all";
}

TEST(CXHeaderCtrlTest, LayoutValuesOneToFourAreTakenAndOthersRefused)
{
    CXHeaderCtrl header;
    // Value 1 sets the spacing. Value 2 packs the bitmap height in the high 16 bits and the width
    // in the low 16, so (12 << 16) | 10 gives 12 high and 10 wide.
    EXPECT_TRUE(header.SetLayoutValue(1, 2));
    EXPECT_EQ(header.GetSpacing(), 2);
    EXPECT_TRUE(header.SetLayoutValue(2, (12 << 16) | 10));
    EXPECT_EQ(header.GetBitmapWidth(), 10);
    EXPECT_EQ(header.GetBitmapHeight(), 12);
    EXPECT_TRUE(header.SetLayoutValue(3, 1));
    EXPECT_EQ(header.LayoutWidth(100, 1), 102);
    EXPECT_TRUE(header.SetLayoutValue(4, 9));
    // Refused values return false and leave the spacing set earlier at 2.
    for (int which : {0, 5, -1})
        EXPECT_FALSE(header.SetLayoutValue(which, 3)) << which;
    EXPECT_EQ(header.GetSpacing(), 2);
}
