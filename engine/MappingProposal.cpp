#include "MappingProposal.h"

#include "ColumnRules.h"
#include "ExportSettings.h"
#include "SheetHead.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// Header rows below the first one that a header block may have (group over subgroup over column).
constexpr int maxHeaderLevels = 4;

// A header text reduced to its words: lower case, "ё" as "е", every run of other characters than
// letters, digits and "№" one space, and a space at each end, so that " всего " finds the word and
// " стоим" a word's beginning.
class HeaderWords
{
public:
    explicit HeaderWords(const QString &text)
    {
        m_text.reserve(text.size() + 2);
        m_text += QLatin1Char(' ');
        for (QChar ch : text) {
            ch = ch.toLower();
            if (ch == u'ё')
                ch = u'е';
            if (ch.isLetterOrNumber() || ch == u'№')
                m_text += ch;
            else if (!m_text.endsWith(QLatin1Char(' ')))
                m_text += QLatin1Char(' ');
        }
        if (!m_text.endsWith(QLatin1Char(' ')))
            m_text += QLatin1Char(' ');
    }

    bool has(QStringView part) const { return m_text.contains(part); }
    bool begins(QStringView part) const { return m_text.startsWith(part); }
    bool equals(QStringView words) const { return m_text == words; }
    // Whether every word is one of these (an empty text is not).
    bool onlyWords(std::initializer_list<QStringView> words) const
    {
        const QStringList list = m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return !list.isEmpty() && std::all_of(list.begin(), list.end(), [&](const QString &w) {
            return std::find(words.begin(), words.end(), QStringView(w)) != words.end();
        });
    }

private:
    QString m_text;
};

bool excludedText(const HeaderWords &w)
{
    return w.has(u" индекс") || w.has(u" коэф") || w.has(u" поставщ") || w.has(u" изготовит") || w.has(u" производит");
}

bool unitText(const HeaderWords &w)
{
    return ((w.has(u" ед ") || w.has(u" единиц")) && w.has(u" изм")) || w.equals(u" ед ") || w.equals(u" единица ");
}

bool perUnitText(const HeaderWords &w)
{
    return !unitText(w)
           && (w.has(u" на ед") || w.has(u" за ед") || w.equals(u" единицы ")
               || ((w.has(u" стоим") || w.has(u" цен")) && (w.has(u" ед ") || w.has(u" единиц"))));
}

// "всего" on its own (with a currency at most): the sum of the group above it.
bool bareTotal(const HeaderWords &w)
{
    return w.has(u" всего ") && w.onlyWords({u"всего", u"руб", u"р", u"тыс"});
}

bool totalText(const HeaderWords &w)
{
    return !perUnitText(w)
           && (w.has(u" общ") || w.has(u" сумм") || w.has(u" итог") || (w.has(u" всего ") && !bareTotal(w)));
}

bool labourText(const HeaderWords &w)
{
    return (w.has(u" затрат") && w.has(u" труд")) || w.has(u" трудоемк") || w.has(u" трудозатрат") || w.has(u" чел ч ")
           || w.equals(u" тз ") || w.equals(u" тзм ");
}

bool costText(const HeaderWords &w)
{
    return w.has(u" стоим") || w.has(u" цен") || (w.has(u" прям") && w.has(u" затрат")) || w.has(u" руб ");
}

bool numberText(const HeaderWords &w)
{
    return w.onlyWords({u"№", u"№№", u"n", u"nn", u"no", u"номер", u"п", u"пп", u"по", u"порядку", u"поз", u"позиции"})
           && (w.has(u" №") || w.has(u" n ") || w.has(u" nn ") || w.has(u" no ") || w.has(u" номер "));
}

// What one column's header says.
struct Claim
{
    std::optional<TSpecColumn> kind;
    // Where two columns claim a kind, the one that names it more closely wins: direct costs over a
    // unit price.
    int strength = 1;
    // A caption header that names the unit too: the sheet has no unit column of its own.
    bool captionWithUnit = false;
};

// The kind of a cost column (a unit price or one of its parts), by the data type.
std::optional<TSpecColumn> costKind(const std::vector<HeaderWords> &levels, bool perUnit, int dataType, int &strength)
{
    const HeaderWords &own = levels.back();
    const bool rates = dataType == dtRates;
    // A group of direct costs is a rate's: its parts are named more closely than a lone column of
    // the same part, and they are no prices of machines or materials.
    const bool directCosts = std::any_of(levels.begin(), levels.end(), [](const HeaderWords &w) {
        return w.equals(u" пз ") || (w.has(u" прям") && w.has(u" затрат"));
    });
    const bool underDirectCosts = directCosts && levels.size() > 1;
    if (underDirectCosts)
        strength = 2;
    if (own.has(u" машинист") || own.has(u" зпм ") || own.equals(u" зм "))
        return rates ? std::optional(scZPM) : dataType == dtMachines && !underDirectCosts ? std::optional(scPriceZPM) : std::nullopt;
    if (own.has(u" эксплуатац") || own.has(u" эм ") || own.has(u" ем ") || own.has(u" машин ") || own.has(u" машины "))
        return rates ? std::optional(scEM) : std::nullopt;
    if ((own.has(u" оплат") && own.has(u" труд")) || own.has(u" заработн") || own.has(u" зарплат") || own.has(u" озп ")
        || own.equals(u" зп ") || own.equals(u" оз "))
        return rates ? std::optional(scOZP) : std::nullopt;
    if (own.has(u" материал") || own.has(u" мат ") || own.equals(u" мт "))
        return rates ? std::optional(scMAT) : std::nullopt;
    // Direct costs, or their sum under a group of them.
    if (directCosts && (levels.size() == 1 || bareTotal(own))) {
        strength = 2;
        return rates ? std::optional(scPZ) : std::nullopt;
    }
    // The unit price: the sum of a per-unit group, a price per unit, or a plain price.
    strength = 1;
    if ((bareTotal(own) && perUnit) || (perUnit && (costText(own) || perUnitText(own))) || own.begins(u" цена "))
        return rates ? std::optional(scPZ) : std::optional(scPrice);
    return std::nullopt;
}

// The kind of a column from its header levels, top first (two or more for a column under a group).
Claim classifyColumn(const std::vector<HeaderWords> &levels, int dataType)
{
    Claim claim;
    const HeaderWords &own = levels.back();
    auto any = [&levels](bool (*test)(const HeaderWords &)) { return std::any_of(levels.begin(), levels.end(), test); };
    if (any(excludedText))
        return claim;
    const bool perUnit = any(perUnitText);
    const bool directCosts = any([](const HeaderWords &w) { return w.has(u" прям") && w.has(u" затрат"); });
    const bool total = any(totalText) || (bareTotal(own) && !perUnit && !directCosts);
    const bool grouped = levels.size() > 1;

    if (numberText(own)) {
        claim.kind = scNumber;
    } else if (own.begins(u" шифр") || own.begins(u" код") || own.begins(u" обоснован") || own.begins(u" номер расцен")) {
        claim.kind = scCode;
    } else if (own.begins(u" наименован")) {
        claim.kind = scCaption;
        claim.captionWithUnit = (own.has(u" ед ") || own.has(u" единиц")) && own.has(u" изм");
    } else if (unitText(own)) {
        claim.kind = scUnit;
    } else if (own.begins(u" кол") || own.begins(u" объем")) {
        // A quantity split into per unit and in all is not sure to be the position's.
        if (!(grouped && (perUnit || total)))
            claim.kind = scCount;
    } else if (own.begins(u" прим") || own.begins(u" коммент")) {
        claim.kind = scComment;
    } else if (own.begins(u" расход") || own.begins(u" норма расход")) {
        claim.kind = scResCount;
    } else if (any(labourText)) {
        // Labour per unit of the position; its total is never exported.
        if (!total)
            claim.kind = any([](const HeaderWords &w) { return w.has(u" машинист") || w.equals(u" тзм "); }) ? scTZM : scTZ;
    } else if (!total) {
        claim.kind = costKind(levels, perUnit, dataType, claim.strength);
    }
    // The resource quantity counts for rates, with the resource option the proposal leaves to the user.
    if (claim.kind && !columnAvailable(*claim.kind, dataType, includeResourceAvailable(dataType)))
        claim.kind.reset();
    return claim;
}

// Whether a text is a whole number, as the cells of a row that numbers the columns hold.
bool wholeNumberText(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Whether a text reads as a number ("12", "2,5", "1 234.5").
bool numberLikeText(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

class HeaderSearch
{
public:
    HeaderSearch(const SheetHead &head, int dataType)
        : m_head(head), m_dataType(dataType), m_width(std::min(head.columnCount, 26))
    {
    }

    MappingProposal best() const
    {
        MappingProposal best;
        int bestCount = 1; // a header names two kinds at least
        for (int row = 1; row <= m_head.rowCount(); ++row) {
            if (filledCells(row) < 2)
                continue;
            MappingProposal p = proposalAt(row);
            const int count = int(std::count_if(p.columns.begin(), p.columns.end(), [](int c) { return c > 0; }));
            if (count > bestCount) {
                bestCount = count;
                best = p;
            }
        }
        return best;
    }

private:
    bool visible(int column) const { return !m_head.columnHidden(column); }
    QString text(int row, int column) const { return m_head.text(row, column); }
    // The first visible column after column; 0 when there is none.
    int nextVisible(int column) const
    {
        for (int c = column + 1; c <= m_head.columnCount; ++c) {
            if (visible(c))
                return c;
        }
        return 0;
    }

    int filledCells(int row) const
    {
        int n = 0;
        for (int c = 1; c <= m_head.columnCount; ++c)
            n += visible(c) && !text(row, c).isEmpty();
        return n;
    }

    // The text a header cell shows: its own, that of the merged area it lies in, or, where the merged
    // areas are not known, that of a group cell to its left whose columns all have subheaders below.
    QString shownText(int row, int column, int lastRow) const
    {
        const QString own = text(row, column);
        if (!own.isEmpty())
            return own;
        if (const CellRange *merge = m_head.mergeAt(row, column))
            return text(merge->firstRow, merge->firstColumn);
        if (m_head.mergesKnown || !hasTextBelow(row, column, lastRow))
            return QString();
        for (int c = column - 1; c >= 1; --c) {
            if (!visible(c))
                continue;
            if (!text(row, c).isEmpty())
                return hasTextBelow(row, c, lastRow) ? text(row, c) : QString();
            if (!hasTextBelow(row, c, lastRow))
                return QString();
        }
        return QString();
    }

    bool hasTextBelow(int row, int column, int lastRow) const
    {
        for (int r = row + 1; r <= lastRow; ++r) {
            if (!text(r, column).isEmpty())
                return true;
        }
        return false;
    }

    // Whether the cell heads a group of columns: merged over several, or (merges unknown or not
    // used) followed by an empty cell with a subheader under it.
    bool groupCell(int row, int column) const
    {
        if (const CellRange *merge = m_head.mergeAt(row, column); merge && merge->lastColumn > merge->firstColumn)
            return true;
        const int next = nextVisible(column);
        return !text(row, column).isEmpty() && next > 0 && text(row, next).isEmpty() && !text(row + 1, next).isEmpty();
    }

    // Whether the row below a header row still belongs to the header: texts only, each under an
    // empty header cell or a group, one at least under a group.
    bool continuesHeader(int row) const
    {
        bool underGroup = false;
        bool any = false;
        for (int c = 1; c <= m_head.columnCount; ++c) {
            const QString t = text(row, c);
            if (t.isEmpty() || !visible(c))
                continue;
            any = true;
            if (numberLikeText(t) || t.startsWith(QStringLiteral("раздел"), Qt::CaseInsensitive))
                return false;
            if (groupCell(row - 1, c))
                underGroup = true;
            else if (!text(row - 1, c).isEmpty() || m_head.mergeAt(row - 1, c))
                return false;
        }
        return any && underGroup;
    }

    // Whether the row only numbers the columns: 1, 2, 3 ... left to right.
    bool numberingRow(int row) const
    {
        int previous = 0;
        int cells = 0;
        for (int c = 1; c <= m_head.columnCount; ++c) {
            const QString t = text(row, c);
            if (t.isEmpty() || !visible(c))
                continue;
            int value = 0;
            if (!wholeNumberText(t, value) || value <= previous || (cells == 0 && value > 2))
                return false;
            previous = value;
            ++cells;
        }
        return cells >= 2;
    }

    MappingProposal proposalAt(int headerRow) const
    {
        int lastRow = headerRow;
        while (lastRow < m_head.rowCount() && lastRow - headerRow < maxHeaderLevels - 1 && continuesHeader(lastRow + 1))
            ++lastRow;

        // The columns claiming each kind, with the strength of their claims.
        std::array<std::vector<std::pair<int, int>>, SpecColumnCount> claimed;
        // The header text of each column.
        std::vector<QString> matched(size_t(m_width) + 1);
        bool captionWithUnit = false;
        for (int c = 1; c <= m_width; ++c) {
            if (!visible(c))
                continue;
            QStringList texts;
            std::vector<HeaderWords> levels;
            for (int r = headerRow; r <= lastRow; ++r) {
                const QString t = shownText(r, c, lastRow).simplified();
                if (!t.isEmpty() && (texts.isEmpty() || texts.back() != t)) {
                    texts << t;
                    levels.emplace_back(t);
                }
            }
            if (levels.empty())
                continue;
            const Claim claim = classifyColumn(levels, m_dataType);
            if (!claim.kind)
                continue;
            claimed[*claim.kind].emplace_back(claim.strength, c);
            matched[size_t(c)] = texts.join(QStringLiteral(" / "));
            captionWithUnit = captionWithUnit || claim.captionWithUnit;
        }

        MappingProposal p;
        bool doubtful = false;
        for (int k = 0; k < SpecColumnCount; ++k) {
            if (claimed[k].empty() || (k == scUnit && captionWithUnit))
                continue;
            std::sort(claimed[k].begin(), claimed[k].end(), std::greater<>());
            if (claimed[k].size() > 1 && claimed[k][0].first == claimed[k][1].first) {
                doubtful = true;
                continue;
            }
            p.columns[k] = claimed[k].front().second;
            p.matched[k] = matched[size_t(claimed[k].front().second)];
        }
        p.headerRow = headerRow;
        p.firstRow = lastRow + 1 + (lastRow < m_head.rowCount() && numberingRow(lastRow + 1) ? 1 : 0);
        const int found = int(std::count_if(p.columns.begin(), p.columns.end(), [](int c) { return c > 0; }));
        p.confident = p.columns[scCaption] > 0 && found >= 3 && !doubtful;
        return p;
    }

    const SheetHead &m_head;
    int m_dataType;
    // Columns beyond Z cannot be mapped.
    int m_width;
};

} // namespace

MappingProposal proposeMapping(const SheetHead &head, int dataType)
{
    return HeaderSearch(head, dataType).best();
}

void applyMappingProposal(const MappingProposal &proposal, ExportSettings &settings)
{
    if (proposal.firstRow > 0)
        applyColumnSet(proposalColumnSet(proposal), settings);
}

bool proposalDiffers(const MappingProposal &proposal, const ExportSettings &settings)
{
    return proposal.confident && proposal.firstRow > 0 && columnSetChanges(proposalColumnSet(proposal), settings);
}

ColumnSet proposalColumnSet(const MappingProposal &proposal)
{
    return ColumnSet{proposal.firstRow, proposal.columns};
}
