// A stored block's text, as the voucher drill reads it: split into items at runs of
// blanks, checked, and one book of 500 figures drawn from it. Any text at all either gives
// a book of exactly the block's figures or a message naming the block.
#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "drills/voucher/voucher_rules.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte repeats the rest (1 to 1024 times, a blank between, up to some 64 000
    // characters), so that blocks of whole books are within the fuzzer's reach; the second
    // byte picks the book.
    const float pick = size > 1 ? data[1] / 256.0f : 0.0f;
    const QString piece = TextOf(data + 1, size - 1);
    const int copies = std::min<int>(1 + data[0] * 4, 1 + 64000 / static_cast<int>(piece.size() + 1));
    QString block;
    for (int i = 0; i < copies; ++i)
        block += piece + QLatin1Char(' ');

    const QStringList items = BlockItems(block);
    for (const QString& item : items) {
        FUZZ_CHECK(!item.isEmpty());
        for (QChar c : item)
            FUZZ_CHECK(!c.isSpace());
    }
    // The items are the block with every run of blanks made one separator.
    FUZZ_CHECK(items.join(QLatin1Char(' ')) == block.simplified());

    class FixedRandom final : public Random {
    public:
        explicit FixedRandom(float v) : v_(v) {}
        float next() override { return v_; }
        void seed(double) override {}

    private:
        float v_;
    } random(pick);
    const QString title = QStringLiteral("标题");
    const PreparedBook prepared = PrepareBook(title, block, random);
    FUZZ_CHECK(prepared.book.has_value() != !prepared.problem.isEmpty());
    if (!prepared.book) {
        FUZZ_CHECK(prepared.problem.contains(title));
        return 0;
    }
    const qsizetype books = items.size() / kFiguresPerBook;
    const VoucherBook& book = *prepared.book;
    FUZZ_CHECK(book.number >= 1 && book.number <= books);
    FUZZ_CHECK(book.letter == BookLetter(book.number));
    for (int j = 0; j < kFiguresPerBook; ++j) {
        const double figure = book.figures[static_cast<size_t>(j)];
        // Every figure of a usable book can be shown and added up.
        FUZZ_CHECK(std::isfinite(figure));
        const QString& item = items[(book.number - 1) * kFiguresPerBook + j];
        FUZZ_CHECK(figure == item.toDouble());
    }
    return 0;
}
