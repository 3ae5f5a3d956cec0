// What one judged cell costs in the ledger window, through the real window: the figure's
// keys, then Enter, which passes the window's key preview, moves the focus, judges the cell
// left (and marks it) and updates the status texts. Leaving the last cell also makes the
// next page. Headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "drills/ledger/ledger_rules.h"
#include "drills/ledger/ledger_window.h"
#include "support/quiet_context.h"
#include "support/widget_bench.h"

namespace {
void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &up);
}

void BM_LedgerCellLeave(benchmark::State& st)
{
    QuietContext q;
    LedgerWindow window(q.ctx, nullptr);
    window.show();
    QApplication::processEvents();
    press(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Return);   // settings OK
    press(&window, Qt::Key_F2);
    QApplication::processEvents();
    int judged = 0;
    for (auto _ : st) {
        QWidget* cell = QApplication::focusWidget();
        const int index = cell->objectName().mid(6).chopped(1).toInt();   // "TxtSr(12)"
        const QString figure = ExpectedEntry(window.findChild<QLabel*>(QStringLiteral("LbYp(%1)").arg(index))->text());
        for (QChar c : figure)
            press(cell, c.unicode(), Qt::NoModifier, QString(c));
        press(cell, Qt::Key_Return);
        ++judged;
    }
    st.counters["cells"] = judged;
    st.SetLabel("per judged cell: its figure's keys and Enter");
}
BENCHMARK(BM_LedgerCellLeave)->Unit(benchmark::kMicrosecond);
}   // namespace

KEYVORA_WIDGET_BENCHMARK_MAIN()
