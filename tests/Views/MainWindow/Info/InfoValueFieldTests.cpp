#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Info/InfoRow.h"
#include "Views/MainWindow/Info/InfoValueField.h"

#include "Utilities/InfoFormatters.h"

#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool holdsInvisible(const QString& text)
{
    return text.contains(QChar(0x2060)) || text.contains(QChar(0x00AD)) || text.contains(QChar(0x200B));
}

// A panel's rows as the themes make them, in a shown window.
class InfoRows {
public:
    InfoRows()
    {
        m_layout = new QVBoxLayout(&m_panel);
        m_panel.resize(240, 400);
        m_panel.show();
    }

    void show(const QList<InfoPanelContent::Row>& content)
    {
        InfoRow::show(m_rows, content, m_layout,
                      [this] { return InfoRow::make(&m_panel, m_panel.font(), m_panel.font(), &m_panel); });
    }
    InfoValueField* value(int row) const { return m_rows.at(row).value; }

private:
    QWidget m_panel;
    QVBoxLayout* m_layout = nullptr;
    QList<InfoRow> m_rows;
};

QAccessibleInterface* of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// A row that another file's details give another caption keeps its field:
// a reader that stays on it hears the new caption as its name and the new
// text, and reads them when it asks.
TEST(InfoValueFieldReading, ARowTakingAnotherCaptionIsHeardByItsNewNameAndValue)
{
    AccessibilityTest::Listener listener;
    InfoRows rows;
    rows.show({{QStringLiteral("尺寸"), QStringLiteral("4000 × 3000")}, {QStringLiteral("大小"), QStringLiteral("2.4 MB")}});
    InfoValueField* first = rows.value(0);
    EXPECT_EQ(of(first)->text(QAccessible::Name), QStringLiteral("尺寸"));
    EXPECT_EQ(of(first)->text(QAccessible::Value), QStringLiteral("4000 × 3000"));

    listener.clear();
    rows.show({{QStringLiteral("大小"), QStringLiteral("880 KB")}});
    ASSERT_EQ(rows.value(0), first);
    const auto named = listener.last(QAccessible::NameChanged, first);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, QStringLiteral("大小"));
    const auto text = listener.last(QAccessible::TextUpdated, first);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("880 KB"));
    EXPECT_EQ(text->value, QStringLiteral("880 KB"));

    // The same text again tells nothing.
    listener.clear();
    rows.show({{QStringLiteral("大小"), QStringLiteral("880 KB")}});
    EXPECT_TRUE(listener.heard().isEmpty());
}

// A date keeps its joiners for the line breaking on screen; what a reader
// gets of it (name, value, text, a selection, the events) holds none, in
// the English and the Taiwanese form.
TEST(InfoValueFieldReading, ADateIsReadWithoutItsJoiners)
{
    const double moment = 1765700000; // 2025-12-14, in the afternoon in Taipei
    for (const char* locale : {"en_US", "zh_TW"}) {
        SCOPED_TRACE(locale);
        const QString shown = InfoFormatters::wrappableDateTime(moment, QString::fromLatin1(locale),
                                                                QStringLiteral("Asia/Taipei"));
        const QString plain = InfoFormatters::withoutJoiners(shown).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
        ASSERT_TRUE(shown.contains(QChar(0x2060))); // the fixture shows the fault
        AccessibilityTest::Listener listener;
        InfoRows rows;
        rows.show({{QStringLiteral("修改时间"), QStringLiteral("—")}});
        rows.show({{QStringLiteral("修改时间"), shown}});
        InfoValueField* field = rows.value(0);
        EXPECT_TRUE(field->document()->toRawText().contains(QChar(0x2060))); // painted as before

        QAccessibleInterface* iface = of(field);
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_TRUE(text);
        EXPECT_EQ(iface->text(QAccessible::Value), plain);
        EXPECT_EQ(text->characterCount(), plain.size());
        EXPECT_EQ(text->text(0, text->characterCount()), plain);
        int start = 0, end = 0;

        // A selection made by a reader is the same characters on screen and back.
        text->setSelection(0, 1, 3);
        EXPECT_EQ(InfoFormatters::withoutJoiners(field->textCursor().selectedText()), plain.mid(1, 2));
        text->selection(0, &start, &end);
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
        text->setCursorPosition(5);
        EXPECT_EQ(text->cursorPosition(), 5);

        EXPECT_FALSE(listener.heard().isEmpty());
        for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
            EXPECT_FALSE(holdsInvisible(h.name + h.value + h.description + h.text))
                << int(h.type) << " " << (h.value + h.text).toStdString();
        }
    }
}
