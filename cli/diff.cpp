#include "cli/diff.h"

#include "source/filename.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace tarnwell {

namespace {

// The views point into bytes, which must outlive them. "a\nb" gives "a\n" and "b", "a\n" gives one
// line, and empty bytes give none. As the LF is part of the line, a last line without one differs
// from the same text with one.
std::vector<QByteArrayView> linesOf(const QByteArray &bytes)
{
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        lines.push_back(QByteArrayView(bytes).sliced(start, end - start));
        start = end;
    }
    return lines;
}

enum class Op : char { Same, Gone, Added };

// Beyond this many differing lines the changed middle is given as one block taken out and one put
// in: still a right diff, and the search's memory stays small. Fixes change far fewer lines.
constexpr int kMostDifferences = 2000;

// The shortest edit script of a[0, n) into b[0, m), by Myers' greedy search; each step's furthest
// reaches are kept for the way back, only over the diagonals that step could reach.
std::vector<Op> editScript(const QByteArrayView *a, int n, const QByteArrayView *b, int m)
{
    // Taking out all n lines and putting in all m is always a way through, so n + m steps are
    // enough: found can stay -1 only when the cap is the smaller of the two.
    const int most = std::min(n + m, kMostDifferences);
    // reach holds, for each diagonal k = x - y, the furthest x got to so far. It has one spare
    // place at either end, for the neighbours of the outermost diagonals, and the 0 at k = 1 lets
    // step 0 start at x = 0.
    std::vector<int> reach(2 * most + 3, 0);
    const auto at = [most](int k) { return std::size_t(k + most + 1); };
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        // Saved before the step overwrites anything: diagonals -d-1 to d+1, so that diagonal k is
        // at index k + d + 1 on the way back.
        trace.emplace_back(reach.begin() + std::ptrdiff_t(at(-d - 1)), reach.begin() + std::ptrdiff_t(at(d + 1)) + 1);
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 adds a line of b, coming from k - 1 takes out a line of a; the one
            // that reaches further wins. Step d writes only diagonals of its own parity, so both
            // neighbours still hold what step d - 1 left.
            int x = (k == -d || (k != d && reach[at(k - 1)] < reach[at(k + 1)])) ? reach[at(k + 1)]
                                                                                 : reach[at(k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            reach[at(k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<Op> script;
    if (found < 0) {
        script.insert(script.end(), std::size_t(n), Op::Gone);
        script.insert(script.end(), std::size_t(m), Op::Added);
        return script;
    }
    // Walks back from the end, making at each step the choice the search made, from the reaches
    // saved for it. For one line A against one line B it finds Added at d = 2, then Gone at d = 1,
    // which reversed gives the usual order: out first, then in.
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int> &before = trace[std::size_t(d)];
        const auto was = [&before, d](int k) { return before[std::size_t(k + d + 1)]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && was(k - 1) < was(k + 1));
        const int fromK = down ? k + 1 : k - 1;
        const int fromX = was(fromK), fromY = fromX - fromK;
        // The equal lines after the edit come first on the way back; the loop stops at the point
        // the edit itself led to.
        while (x > (down ? fromX : fromX + 1) && y > (down ? fromY + 1 : fromY)) {
            script.push_back(Op::Same);
            --x;
            --y;
        }
        script.push_back(down ? Op::Added : Op::Gone);
        x = fromX;
        y = fromY;
    }
    // At step 0 there are no edits left, only equal lines, and x equals y.
    script.insert(script.end(), std::size_t(x), Op::Same);
    std::reverse(script.begin(), script.end());
    return script;
}

// before counts the lines ahead of the hunk: 4 ahead and 3 in it give "5,3", and an empty old file
// gives "0,0".
QByteArray range(qsizetype before, qsizetype count)
{
    // diff -u's way: "3" for one line, "3,0" (the line before) for none.
    QByteArray out = QByteArray::number(count == 0 ? before : before + 1);
    if (count != 1)
        out += ',' + QByteArray::number(count);
    return out;
}

} // namespace

QByteArray diffPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path)); // no lookup: the name as it is
    const QString here = QDir::cleanPath(QDir::currentPath());
    QString name;
    if (absolute.startsWith(here + u'/'))
        name = absolute.sliced(here.size() + 1);
    else if (here == u'/')
        name = absolute.sliced(1);
    else
        name = absolute.sliced(absolute.indexOf(u'/') + 1); // C:/x on Windows, /x elsewhere
    return fileNameBytes(name);
}

QByteArray headerName(const QByteArray &prefixed)
{
    // A name that is not UTF-8 is written as git writes it, its bytes beyond ASCII in octal.
    const bool foreign = QString::fromUtf8(prefixed).toUtf8() != prefixed;
    const bool quoted = foreign || std::any_of(prefixed.begin(), prefixed.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '\\';
    });
    if (!quoted)
        return prefixed.contains(' ') ? prefixed + '\t' : prefixed;
    QByteArray out = "\"";
    for (char c : prefixed) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default:
            if (u < 0x20 || u == 0x7F || (foreign && u >= 0x80))
                out += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
            else
                out += c;
        }
    }
    return out + '"';
}

QByteArray unifiedDiff(const QByteArray &oldBytes, const QByteArray &newBytes, const QByteArray &path, int context)
{
    if (oldBytes == newBytes)
        return {};
    const std::vector<QByteArrayView> a = linesOf(oldBytes), b = linesOf(newBytes);
    // The lines the same at both ends are left out of the search.
    std::size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    // Lines already in head are not counted again. With old "x\n" and new "x\nx\n", head is 1 and
    // tail must stay 0, or the old middle would have a length of -1.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::vector<Op> script(head, Op::Same);
    const std::vector<Op> middle
        = editScript(a.data() + head, int(a.size() - head - tail), b.data() + head, int(b.size() - head - tail));
    script.insert(script.end(), middle.begin(), middle.end());
    script.insert(script.end(), tail, Op::Same);

    // Where each step of the script stands in the old and the new lines.
    std::vector<std::size_t> inOld(script.size() + 1), inNew(script.size() + 1);
    // Entry i counts the lines used up before step i. The entry past the last step lets a hunk
    // that ends with the script be measured too.
    for (std::size_t i = 0; i < script.size(); ++i) {
        inOld[i + 1] = inOld[i] + (script[i] != Op::Added);
        inNew[i + 1] = inNew[i] + (script[i] != Op::Gone);
    }

    QByteArray out = "--- " + headerName("a/" + path) + "\n+++ " + headerName("b/" + path) + '\n';
    const auto line = [&out](char mark, QByteArrayView text) {
        out += mark;
        out += text;
        if (!text.endsWith('\n'))
            out += "\n\\ No newline at end of file\n";
    };
    // Must not be negative, as it becomes an unsigned count here.
    const auto ctx = std::size_t(context);
    std::size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && script[i] == Op::Same)
            ++i;
        if (i == script.size())
            break;
        // A hunk runs on over changes closer together than twice the context.
        const std::size_t first = i > ctx ? i - ctx : 0;
        std::size_t last = i;
        for (;;) {
            while (last < script.size() && script[last] != Op::Same)
                ++last;
            std::size_t next = last;
            while (next < script.size() && script[next] == Op::Same)
                ++next;
            // With 3 lines of context, 6 equal lines between two changes keep them in one hunk.
            // With 7 they part: three go to each hunk and one is left out, so hunks never overlap.
            if (next == script.size() || next - last > 2 * ctx)
                break;
            last = next;
        }
        const std::size_t end = std::min(script.size(), last + ctx);
        out += "@@ -" + range(qsizetype(inOld[first]), qsizetype(inOld[end] - inOld[first])) + " +"
            + range(qsizetype(inNew[first]), qsizetype(inNew[end] - inNew[first])) + " @@\n";
        for (std::size_t s = first; s < end; ++s) {
            switch (script[s]) {
            case Op::Same: line(' ', a[inOld[s]]); break;
            case Op::Gone: line('-', a[inOld[s]]); break;
            case Op::Added: line('+', b[inNew[s]]); break;
            }
        }
        i = end;
    }
    return out;
}

} // namespace tarnwell
