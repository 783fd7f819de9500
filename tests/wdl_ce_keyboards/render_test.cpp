// Key bitmaps and a screenshot of each keyboard.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "KeyboardRender.h"
#include "TestDevice.h"
#include "Keyboards.h"

TEST(KeyBitmaps, EveryIdLoadsAtItsSize)
{
    struct Case { int id, w, h; };
    const Case cases[] = {{144, 48, 40}, {145, 48, 40}, {151, 30, 24}, {153, 27, 48},
                          {154, 27, 48}, {156, 30, 30}, {158, 35, 30}, {165, 30, 30},
                          {159, 38, 20}, {160, 38, 20}, {161, 38, 20}, {162, 38, 20},
                          {163, 38, 20}, {164, 38, 20}};
    for (const Case& c : cases) {
        const QImage img = LoadKeyBitmap(c.id);
        ASSERT_FALSE(img.isNull()) << c.id;
        EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.id;
        // Not blank: a fair share of ink on the background colour.
        int ink = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ink += img.pixel(x, y) != img.pixel(0, 0);
        EXPECT_GT(ink * 20, c.w * c.h) << c.id;
        // The engine finds the same picture by the resource convention and by the hook,
        // and it is the picture Qt reads from the resource when it may try every format.
        EXPECT_EQ(VellLoadBitmap(c.id), img) << c.id;
        EXPECT_EQ(QImage(QStringLiteral(":/bitmaps/%1.png").arg(c.id)), img) << c.id;
    }
    EXPECT_TRUE(LoadKeyBitmap(152).isNull());
    RegisterKeyBitmaps();
    EXPECT_EQ(VellLoadBitmap(164).size(), QSize(38, 20));
    VellSetBitmapLoader(nullptr);
}

// The start reads every key bitmap ahead on a thread; what the keyboards then get is the
// picture Qt reads from the resource, for each id, and a missing id stays missing.
TEST(KeyBitmaps, ReadAheadGivesEachPictureAsReadFromItsResource)
{
    VellReadBitmapsAhead();
    VellReadBitmapsAhead(); // a second call begins no second reading
    for (int id : {144, 145, 151, 153, 154, 156, 158, 159, 160, 161, 162, 163, 164, 165}) {
        const QImage img = VellBitmapResource(id);
        ASSERT_FALSE(img.isNull()) << id;
        EXPECT_EQ(QImage(QStringLiteral(":/bitmaps/%1.png").arg(id)), img) << id;
    }
    EXPECT_TRUE(VellBitmapResource(152).isNull());
}

TEST(KeyboardScreens, ScreenshotOfEachKeyboard)
{
    struct Shot { const char* name; CVellKeyboard* kb; };
    const Shot shots[] = {
        {"keybBar", &keybBar}, {"keybAlpha", &keybAlpha}, {"keybSonder", &keybSonder},
        {"keybZiff", &keybZiff}, {"keybMainMenu", &keybMainMenu},
        {"keybFunctionMenu", &keybFunctionMenu}, {"keybPrinterTest", &keybPrinterTest},
        {"keybBackupMenu", &keybBackupMenu}, {"keybStockMenu", &keybStockMenu},
        {"keybListSelect", &keybListSelect}, {"keybListMenu", &keybListMenu},
        {"keybEvalMenu", &keybEvalMenu}, {"keybPrintMenu", &keybPrintMenu},
        {"keybEvalView", &keybEvalView}, {"keybDrevina", &keybDrevina},
        {"keybSortiment", &keybSortiment}, {"keybAkost", &keybAkost}, {"keybDruh", &keybDruh},
        {"keybVyrezyFkt", &keybVyrezyFkt}, {"keybDrAkZiff", &keybDrAkZiff},
        {"keybRovnackaFkt", &keybRovnackaFkt}, {"keybTyceFkt", &keybTyceFkt},
        {"keybRezivoFkt", &keybRezivoFkt}, {"keybRiadok", &keybRiadok},
        {"keybDrevinaSetup", &keybDrevinaSetup}, {"keybTyp", &keybTyp},
    };
    const QString dir = QString::fromStdString(ArtifactDir()) + QStringLiteral("/keyboards");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const Shot& s : shots) {
        const QImage img = RenderKeyboard(*s.kb);
        // Above the keyboard the screen stays blank; the bar's bitmaps fill row 299 on.
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(img.pixel(x, s.kb->m_nY - 2), qRgb(255, 255, 255)) << s.name;
        EXPECT_EQ(img.pixel(20, 305), LoadKeyBitmap(159).pixel(19, 6)) << s.name;
        EXPECT_EQ(img.pixel(220, 305), LoadKeyBitmap(164).pixel(19, 6)) << s.name;
        EXPECT_TRUE(img.save(dir + QLatin1Char('/') + QLatin1String(s.name) + QStringLiteral(".png")));
    }
    // Page 2 and the shifted letters, for a look.
    keybDrevina.m_nPage = 2;
    RenderKeyboard(keybDrevina).save(dir + QStringLiteral("/keybDrevina-page2.png"));
    keybDrevina.m_nPage = 1;
    keybAlpha.m_bShift = TRUE;
    RenderKeyboard(keybAlpha).save(dir + QStringLiteral("/keybAlpha-shifted.png"));
    keybAlpha.m_bShift = FALSE;
}
