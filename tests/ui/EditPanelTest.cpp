#include "ScreenFixture.h"

#include <QTest>

namespace {

// The panel on its own, as a window, with a record of what it reports.
class EditPanelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        panel = std::make_unique<TfrEditScheme>();
        panel->resize(362, 462);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->onAddScheme = [this](QObject *sender) {
            // What the owner sees while it saves.
            reports << QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(sender == panel.get())
                           .arg(Field("eConnectionName")->text(), Field("eSchemeName")->text(),
                                Field("eAppServerAddress")->text(), Field("eEventerPort")->text(),
                                QString::fromStdString(panel->filepath()));
        };
    }
    void TearDown() override
    {
        panel.reset();
        ScreenTest::TearDown();
    }
    // The panel set up as the owner sets it up for an edit of `path`.
    void EditFile(const std::string &path)
    {
        StoredProfile profile;
        profile.path = path;
        panel->EditProfile(profile);
    }
    QLineEdit *Field(const char *name) const override
    {
        return panel->findChild<QLineEdit *>(QLatin1String(name));
    }
    FlatButton *Ok() const { return panel->findChild<FlatButton *>(QStringLiteral("btAddConfiguration")); }
    FlatButton *Cancel() const { return panel->findChild<FlatButton *>(QStringLiteral("btCancel")); }
    void Fill(const QString &connection, const QString &scheme, const QString &server)
    {
        Type(Field("eConnectionName"), connection);
        Type(Field("eSchemeName"), scheme);
        Type(Field("eAppServerAddress"), server);
    }
    bool AllEmpty() const
    {
        return Field("eConnectionName")->text().isEmpty() && Field("eSchemeName")->text().isEmpty()
            && Field("eAppServerAddress")->text().isEmpty() && Field("eEventerPort")->text().isEmpty();
    }

    std::unique_ptr<TfrEditScheme> panel;
    QStringList reports;
};

} // namespace

TEST_F(EditPanelTest, AcceptedOkReportsThenHidesAndEmptiesTheFields)
{
    EditFile("/profiles/Office.ini");
    Fill(QStringLiteral("Office"), QStringLiteral("MAIN"), QStringLiteral("srv:211"));
    Click(Ok());
    EXPECT_EQ(reports, QStringList{QStringLiteral("1|Office|MAIN|srv:211||/profiles/Office.ini")});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(AllEmpty());
    EXPECT_TRUE(panel->filepath().empty());
}

TEST_F(EditPanelTest, BlanksCountAsFilled)
{
    Fill(QStringLiteral("   "), QStringLiteral(" "), QStringLiteral(" "));
    Click(Ok());
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(EditPanelTest, AnEmptyFieldIsToldOnceAndNothingChanges)
{
    const struct {
        const char *connection, *scheme, *server;
    } cases[] = {{"Office", "MAIN", ""}, {"", "MAIN", "srv"}, {"Office", "", "srv"}, {"", "", ""}};
    for (const auto &c : cases) {
        EditFile("/p/x.ini");
        Fill(QString::fromUtf8(c.connection), QString::fromUtf8(c.scheme), QString::fromUtf8(c.server));
        const SeenBox box = ClickAndAnswer(Ok());
        EXPECT_EQ(box.title, QStringLiteral("Внимание!"));
        EXPECT_EQ(box.text, QStringLiteral("Заполните все поля!"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.buttons.size(), 1);
        EXPECT_TRUE(reports.isEmpty());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(Field("eConnectionName")->text(), QString::fromUtf8(c.connection));
        EXPECT_EQ(Field("eAppServerAddress")->text(), QString::fromUtf8(c.server));
        EXPECT_EQ(panel->filepath(), "/p/x.ini");
    }
}

TEST_F(EditPanelTest, WithoutAnOwnerOkStillClosesThePanel)
{
    panel->onAddScheme = nullptr;
    EditFile("/p/x.ini");
    Fill(QStringLiteral("Office"), QStringLiteral("MAIN"), QStringLiteral("srv"));
    Click(Ok());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(AllEmpty());
    EXPECT_TRUE(panel->filepath().empty());
}

TEST_F(EditPanelTest, CancelEmptiesEveryFieldButKeepsThePath)
{
    EditFile("/p/x.ini");
    Fill(QStringLiteral("Office"), QStringLiteral("MAIN"), QStringLiteral("srv"));
    Field("eEventerPort")->setText(QStringLiteral("7000"));
    Click(Cancel());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(AllEmpty());
    EXPECT_EQ(panel->filepath(), "/p/x.ini");
}
