// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ReaderMeasure.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

// Estimates how large the reader must be for a message's texts and subject. measure() joins the
// texts up to a character limit, tries them at the compact width, and only if they don't fit lays
// them out again at a width taken from the longest line. Attachments skip all text measuring and
// give a fixed size.
static const QLatin1String filesFence("```tavrin-files-v1");
static const QLatin1String photosFence("```tavrin-photos-v1");

QFont ReaderMeasure::bodyFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

QFont ReaderMeasure::subjectFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString ReaderMeasure::joinedText(const QStringList& texts) {
    QString joined;
    for (const QString& text : texts) {
        // Guarantees room for at least one more character, since QString::left() with a negative
        // count would return the whole text.
        if (joined.size() > maxCharacters - 1)
            break;
        QString prefix = text.left(maxCharacters - joined.size());
        // Never end the measured text on half of a surrogate pair.
        if (prefix.size() < text.size() && !prefix.isEmpty() && prefix.back().isHighSurrogate())
            prefix.chop(1);
        qsizetype cut = prefix.size();
        for (const QLatin1String fence : {filesFence, photosFence}) {
            const qsizetype at = prefix.indexOf(fence);
            if (at >= 0)
                cut = std::min(cut, at);
        }
        joined += prefix.left(cut);
        if (joined.size() <= maxCharacters - 1)
            joined += QLatin1Char('\n');
    }
    return joined;
}

qreal ReaderMeasure::textHeight(const QString& text, const QFont& font, qreal width, qreal spacing) {
    if (text.isEmpty())
        return 0;
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    // A closing line feed ends the last paragraph; it opens no new line.
    if (paragraphs.size() > 1 && paragraphs.back().isEmpty())
        paragraphs.removeLast();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 0;
    int lines = 0;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // A line has its height only once its width is set, so the width comes before height() is
        // read. An empty paragraph still yields one line, so blank lines count.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
            ++lines;
        }
        layout.endLayout();
    }
    if (lines > 1)
        height += spacing * (lines - 1);
    return height;
}

QSizeF ReaderMeasure::measure(const Input& input) {
    if (input.hasAttachments)
        return {620, 660};
    const QString joined = joinedText(input.texts);
    const QFont body = bodyFont();
    const QFont subject = subjectFont();
    const QFontMetricsF metrics(body);

    qreal widest = -1;
    for (const QString& line : joined.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The 24 is room beside the text and is taken off again when wrapping: a widest line of 500
    // gives a width of 524 and text wrapped at 500. With no non-empty line, widest stays -1 and
    // the minimum applies.
    const qreal width = widest < 0 ? 440 : std::clamp(widest + 24, qreal(440), qreal(580));

    const qreal chrome = input.live ? 210 : 140;
    const qreal firstBody = textHeight(joined, body, 376, lineSpacing);
    const qreal firstSubject = textHeight(input.subject, subject, 400, 0);
    // First try at 400 wide, the body wrapped at 376. Body 150 and subject 22 make 312 with a
    // chrome of 140, which fits; live, the chrome of 210 makes 382, so the larger layout below is
    // used.
    if (firstBody + firstSubject + chrome <= 352)
        return {400, 352};

    const qreal bodyHeight = textHeight(joined, body, width - 24, lineSpacing);
    const qreal subjectHeight = textHeight(input.subject, subject, width, 0);
    // Heights are measured anew because the wider layout wraps differently. The lower bound of 380
    // keeps this result above the compact 352, so it always counts as resizable.
    const qreal height = std::clamp(bodyHeight + subjectHeight + chrome, qreal(380), qreal(520));
    return {width, height};
}
