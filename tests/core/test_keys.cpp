// Keys as the rules speak of them: Qt's key and keypad flag mapped to the virtual-key codes,
// with Num Lock on and off, on the keypad and on the main keyboard.
#include <QTest>

#include "core/keys.h"

class TestKeys : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a Qt key, whether it came with the keypad flag, and the code expected. The
    // same Qt key can appear twice with only the flag telling the rows apart. For example, Key_0
    // gives 96 with the flag and 48 without it, and Key_Asterisk gives 106 on the keypad but 56 on
    // the main row.
    void keysMapToTheirCodes_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("code");
        // Num Lock on: the keypad's own codes.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << true << 96;
        QTest::newRow("keypad 7") << int(Qt::Key_7) << true << 103;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << true << 105;
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << true << 106;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << true << 107;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << true << 109;
        QTest::newRow("keypad .") << int(Qt::Key_Period) << true << 110;
        // Comma and period on the keypad both give 110, so either decimal key on the keypad counts
        // as the same key.
        QTest::newRow("keypad comma") << int(Qt::Key_Comma) << true << 110;
        QTest::newRow("keypad /") << int(Qt::Key_Slash) << true << 111;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << 13;
        // Num Lock off: the keypad's navigation keys.
        QTest::newRow("keypad 7 as Home") << int(Qt::Key_Home) << true << 36;
        QTest::newRow("keypad 9 as Page Up") << int(Qt::Key_PageUp) << true << 33;
        QTest::newRow("keypad 3 as Page Down") << int(Qt::Key_PageDown) << true << 34;
        QTest::newRow("keypad 1 as End") << int(Qt::Key_End) << true << 35;
        QTest::newRow("keypad 5 as Clear") << int(Qt::Key_Clear) << true << 12;
        QTest::newRow("keypad 0 as Insert") << int(Qt::Key_Insert) << true << 45;
        QTest::newRow("keypad . as Delete") << int(Qt::Key_Delete) << true << 46;
        QTest::newRow("keypad 8 as Up") << int(Qt::Key_Up) << true << 38;
        // Num Lock itself is checked without the keypad flag.
        QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << false << 144;
        // Main keyboard.
        QTest::newRow("digit 0") << int(Qt::Key_0) << false << 48;
        QTest::newRow("digit 5") << int(Qt::Key_5) << false << 53;
        // A shifted symbol maps to the key it sits on, not to a keypad code: Key_Asterisk without
        // the flag is 56, and Key_Exclam is 49.
        QTest::newRow("Shift+8 is the 8 key") << int(Qt::Key_Asterisk) << false << 56;
        QTest::newRow("Shift+0 is the 0 key") << int(Qt::Key_ParenRight) << false << 48;
        QTest::newRow("Shift+1 is the 1 key") << int(Qt::Key_Exclam) << false << 49;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false << 13;
        QTest::newRow("minus key") << int(Qt::Key_Minus) << false << 189;
        // A symbol and its shifted partner share one code, as 189 for both minus and underscore.
        QTest::newRow("underscore on the minus key") << int(Qt::Key_Underscore) << false << 189;
        QTest::newRow("slash key") << int(Qt::Key_Slash) << false << 191;
        QTest::newRow("question mark on the slash key") << int(Qt::Key_Question) << false << 191;
        QTest::newRow("backquote key") << int(Qt::Key_QuoteLeft) << false << 192;
        QTest::newRow("tilde on the backquote key") << int(Qt::Key_AsciiTilde) << false << 192;
        QTest::newRow("period key") << int(Qt::Key_Period) << false << 190;
        QTest::newRow("plus on the equals key") << int(Qt::Key_Plus) << false << 187;
        QTest::newRow("letter Z") << int(Qt::Key_Z) << false << 90;
        QTest::newRow("Windows key") << int(Qt::Key_Meta) << false << 91;
        QTest::newRow("context-menu key") << int(Qt::Key_Menu) << false << 93;
        QTest::newRow("F1") << int(Qt::Key_F1) << false << 112;
        QTest::newRow("F6") << int(Qt::Key_F6) << false << 117;
        QTest::newRow("F12") << int(Qt::Key_F12) << false << 123;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << 27;
        QTest::newRow("Execute, code 43") << int(Qt::Key_Execute) << false << 43;
        // A key with no code in the table yields 0 rather than failing.
        QTest::newRow("no code") << int(Qt::Key_VolumeUp) << false << 0;
    }
    void keysMapToTheirCodes()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(int, code);
        // The keypad column becomes KeypadModifier, or no modifier at all, so the flag is the only
        // input that differs between keypad and main-row rows.
        const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        QCOMPARE(VirtualKeyCode(qtKey, modifiers), code);
        // Shift or Ctrl held never changes which key it is.
        QCOMPARE(VirtualKeyCode(qtKey, modifiers | Qt::ShiftModifier | Qt::ControlModifier), code);
    }
};

// Runs under a core application with no widgets or windows.
QTEST_GUILESS_MAIN(TestKeys)
#include "test_keys.moc"
