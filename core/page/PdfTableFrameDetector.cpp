/*
 * Finds the outer rectangles of ruled tables among the straight-edged paths of a page and of the
 * forms placed on it. Each holder is searched by itself: its paths become horizontal and vertical
 * lines in rotated page units, collinear pieces are joined, the lines are gathered into bands down
 * the page and then into parts across it, and a part yields a frame when its outer lines match and
 * at least one more line lies between them. A line carries the paths it came from; during merging
 * an empty source list marks a line already absorbed, and at the end the sources' boxes give the
 * rectangle.
 */
#include "page/PdfTableFrameDetector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfPathObject.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "page/PdfPage.h"

namespace folvane {

namespace {

// Tolerances in rotated page units.
constexpr float kAxisSlack = 0.5f;    // an axis line's ends; the heights of collinear pieces
constexpr float kThinRule = 2.0f;     // a filled rectangle thinner than this is a rule
constexpr float kReach = 1.0f;        // touching, grouping and the frame tests
// Forms nest no deeper in parsed content either; the bound guards a corrupt owner chain.
constexpr int kMaxFormDepth = 64;

// Two lines each way are a plain box, not a table, so a grid needs a third line in some direction.
// One horizontal with three verticals still passes, which is why later steps also check for two of
// each.
bool TooFew(const std::vector<PdfRulingLine>& horizontals, const std::vector<PdfRulingLine>& verticals)
{
    return horizontals.empty() || verticals.empty() || (horizontals.size() == 2 && verticals.size() == 2);
}

// Puts the ends in a fixed order that later comparisons rely on: x0 left, x1 right, y0 top, y1
// bottom, with larger y higher up. Ends (300, 40) and (50, 40) give x0 50 and x1 300.
PdfRulingLine LineOf(float x0, float y0, float x1, float y1, PdfPathObject* source)
{
    PdfRulingLine line;
    line.x0 = std::min(x0, x1);
    line.x1 = std::max(x0, x1);
    line.y0 = std::max(y0, y1);
    line.y1 = std::min(y0, y1);
    line.sources.push_back(source);
    return line;
}

// Lines failing this are skipped before the sorts: a NaN compares false with everything, which
// would break the ordering std::stable_sort requires.
bool Finite(const PdfRulingLine& l)
{
    return std::isfinite(l.x0) && std::isfinite(l.y0) && std::isfinite(l.x1) && std::isfinite(l.y1);
}

// Joins the collinear pieces of one direction. `along0`/`along1` give a line's extent along
// it, `at` its position across it; the extent grows to the hull of the pieces it takes.
//
// Each line takes every following piece at its position (within the slack) that its growing
// extent reaches, the reach chaining from piece to piece: the pieces it ends with are the
// cluster it falls in when the pieces are merged in order of their start. That is worked out
// once per line here instead of scanning again after each join.
template <typename Lo, typename Hi, typename At, typename Grow>
void MergeDirection(std::vector<PdfRulingLine>& lines, Lo lo, Hi hi, At at, Grow grow)
{
    std::vector<size_t> window;
    for (size_t a = 0; a < lines.size(); ++a) {
        // Already absorbed by an earlier line.
        if (lines[a].sources.empty())
            continue;
        window.clear();
        window.push_back(a);
        for (size_t b = a + 1; b < lines.size(); ++b) {
            // The lines must arrive sorted by position, or this break would miss pieces. The
            // distance is taken from line a itself, so the slack does not chain: with a at 100, a
            // piece at 99.5 is in and one at 99.3 is out.
            if (std::fabs(at(lines[b]) - at(lines[a])) > kAxisSlack)
                break;
            if (!lines[b].sources.empty())
                window.push_back(b);
        }
        if (window.size() == 1)
            continue;
        // The order of the scan decides which sources come first: keep it among equal starts.
        std::stable_sort(window.begin(), window.end(),
                         [&](size_t p, size_t q) { return lo(lines[p]) < lo(lines[q]); });
        // The cluster of A: consecutive pieces whose start the running extent reaches.
        size_t first = 0;
        float end = hi(lines[window[0]]);
        // SIZE_MAX is only a placeholder: a is itself in the window, so either this test or the
        // loop below finds its cluster.
        size_t clusterOfA = window[0] == a ? 0 : SIZE_MAX;
        std::vector<std::pair<size_t, size_t>> clusters; // [first, last) in window order
        for (size_t i = 1; i < window.size(); ++i) {
            // Extents 0 to 10, 10.8 to 20 and 25 to 30 give two clusters: 10.8 is within 10 + 1
            // and moves the end to 20, while 25 is beyond 21 and starts anew. The maximum keeps a
            // short piece inside a long one from pulling the end back.
            if (lo(lines[window[i]]) <= end + kReach) {
                end = std::max(end, hi(lines[window[i]]));
            } else {
                clusters.emplace_back(first, i);
                first = i;
                end = hi(lines[window[i]]);
            }
            // The open cluster is stored only when it ends, and its index will then be the present
            // size.
            if (window[i] == a)
                clusterOfA = clusters.size();
        }
        // The last cluster has no following gap to close it.
        clusters.emplace_back(first, window.size());
        const std::pair<size_t, size_t> mine = clusters[clusterOfA];
        // Sources join in the order of the lines, as a scan in that order takes them.
        std::vector<size_t> taken;
        for (size_t i = mine.first; i < mine.second; ++i) {
            if (window[i] != a)
                taken.push_back(window[i]);
        }
        std::sort(taken.begin(), taken.end());
        PdfRulingLine& line = lines[a];
        for (size_t b : taken) {
            PdfRulingLine& piece = lines[b];
            line.sources.insert(line.sources.end(), piece.sources.begin(), piece.sources.end());
            grow(line, piece);
            // Marks the piece as absorbed. It stays in the vector until the loop is over, so the
            // indices in the window and the reference to line a remain valid.
            piece.sources.clear();
        }
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const PdfRulingLine& l) { return l.sources.empty(); }),
                lines.end());
}

} // namespace

// The page serves both as the first holder and as the map to page space. The rectangles returned
// are in page space before rotation.
std::vector<PdfRect> PdfTableFrameDetector::FindTableFrames(PdfPage& page) const
{
    std::vector<PdfRect> result;
    CollectPaths(page, page, result);
    return result;
}

// Lines of a form and of the holder around it are never combined, so a table drawn partly in each
// is not put together. Frames found in nested forms come before the holder's own, which are
// detected after the loop.
void PdfTableFrameDetector::CollectPaths(PdfPage& page, PdfPageObjectHolder& holder, std::vector<PdfRect>& result,
                                         int depth) const
{
    std::vector<PdfPathObject*> candidates;
    for (auto it = holder.Begin(); it != holder.End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (PdfFormObject* form = object->AsForm()) {
            // Without a decoration manager no form counts as a watermark, and all are searched.
            const bool watermark = m_decorations && m_decorations->IsCompoundObject(object, "Watermark", true);
            if (form->GetForm() && depth < kMaxFormDepth && !watermark)
                CollectPaths(page, *form->GetForm(), result, depth + 1);
            continue;
        }
        PdfPathObject* path = object->AsPath();
        if (path && path->GetPath() && !path->HasCurve() && !path->IsClippedOut())
            candidates.push_back(path);
    }
    if (!candidates.empty())
        DetectFrames(page, candidates, result);
}

// Runs the steps in their required order; either of the first two ends the search when too few
// lines are left for a table.
void PdfTableFrameDetector::DetectFrames(PdfPage& page, const std::vector<PdfPathObject*>& candidates,
                                         std::vector<PdfRect>& result) const
{
    std::vector<PdfRulingLine> horizontals;
    std::vector<PdfRulingLine> verticals;
    if (!ClassifyPaths(page, candidates, horizontals, verticals))
        return;
    if (!MergeCollinearLines(horizontals, verticals))
        return;
    std::vector<PdfRulingGroup> groups = GroupByVerticalLines(horizontals, verticals);
    std::vector<PdfRulingGroup> parts = SplitByHorizontalLines(groups);
    for (PdfRulingGroup& part : parts) {
        PdfRect frame;
        if (GetFrameRect(page, part, frame))
            result.push_back(frame);
    }
}

// Turns each path into lines by the first shape that fits: an axis line, a filled rectangle, a
// stroked rectangle. Paths of other shapes add nothing. Positions are compared after rotation, so
// a turned page is judged as it is seen.
bool PdfTableFrameDetector::ClassifyPaths(PdfPage& page, const std::vector<PdfPathObject*>& candidates,
                                          std::vector<PdfRulingLine>& horizontals,
                                          std::vector<PdfRulingLine>& verticals) const
{
    for (PdfPathObject* path : candidates) {
        if (!path)
            continue;
        PdfPageObjectHolder* holder = path->GetHolder();
        PdfPoint start;
        PdfPoint end;
        PdfRect box;
        if (path->GetAxisLine(&start, &end)) {
            const PdfPoint s = page.PdfToRotatedPoint(page.HolderPointToPage(holder, start));
            const PdfPoint e = page.PdfToRotatedPoint(page.HolderPointToPage(holder, end));
            const PdfRulingLine line = LineOf(s.x, s.y, e.x, e.y, path);
            if (!Finite(line))
                continue;
            // Vertical is tested first, so a line shorter than the slack both ways counts as
            // vertical. One from (0, 0) to (100, 3) fits neither test and is dropped.
            if (std::fabs(line.x0 - line.x1) < kAxisSlack)
                verticals.push_back(line);
            else if (std::fabs(line.y0 - line.y1) < kAxisSlack)
                horizontals.push_back(line);
        } else if (path->IsFill() && path->IsRectangle(&box)) {
            const PdfRect r = page.PdfToRotatedRect(page.HolderRectToPage(holder, box));
            const PdfRulingLine line = LineOf(r.x0, r.y0, r.x1, r.y1, path);
            if (!Finite(line))
                continue;
            // A fill 100 wide and 1.5 high becomes a horizontal line whose y0 and y1 keep its two
            // edges. A fill of 2 or more both ways is an area, not a rule, and adds nothing.
            if (line.y0 - line.y1 < kThinRule)
                horizontals.push_back(line);
            else if (line.x1 - line.x0 < kThinRule)
                verticals.push_back(line);
        } else if (path->IsStroke() && path->IsRectangle(&box)) {
            const PdfRect r = page.PdfToRotatedRect(page.HolderRectToPage(holder, box));
            const PdfRulingLine n = LineOf(r.x0, r.y0, r.x1, r.y1, path);
            if (!Finite(n))
                continue;
            // Top and bottom sides, then left and right.
            horizontals.push_back(LineOf(n.x0, n.y1, n.x1, n.y1, path));
            // All four sides name the same path as their source. One stroked rectangle alone gives
            // two lines each way, which TooFew rejects; it needs a further line from another path.
            horizontals.push_back(LineOf(n.x0, n.y0, n.x1, n.y0, path));
            verticals.push_back(LineOf(n.x0, n.y0, n.x0, n.y1, path));
            verticals.push_back(LineOf(n.x1, n.y0, n.x1, n.y1, path));
        }
    }
    return !TooFew(horizontals, verticals);
}

// Each sort is by the position that MergeDirection compares, horizontals from the top down and
// verticals from the left. A joined line keeps the position of its first piece, and only its
// extent grows.
bool PdfTableFrameDetector::MergeCollinearLines(std::vector<PdfRulingLine>& horizontals,
                                                std::vector<PdfRulingLine>& verticals) const
{
    std::stable_sort(horizontals.begin(), horizontals.end(),
                     [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.y0 > b.y0; });
    MergeDirection(
        horizontals, [](const PdfRulingLine& l) { return l.x0; }, [](const PdfRulingLine& l) { return l.x1; },
        [](const PdfRulingLine& l) { return l.y0; },
        [](PdfRulingLine& a, const PdfRulingLine& b) {
            a.x0 = std::min(a.x0, b.x0);
            a.x1 = std::max(a.x1, b.x1);
        });
    std::stable_sort(verticals.begin(), verticals.end(),
                     [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.x0 < b.x0; });
    // For verticals the extent runs upwards, so its low end is y1 and its high end y0.
    MergeDirection(
        verticals, [](const PdfRulingLine& l) { return l.y1; }, [](const PdfRulingLine& l) { return l.y0; },
        [](const PdfRulingLine& l) { return l.x0; },
        [](PdfRulingLine& a, const PdfRulingLine& b) {
            a.y0 = std::max(a.y0, b.y0);
            a.y1 = std::min(a.y1, b.y1);
        });
    // Counted again because joining lowers the numbers: three horizontals of which two were halves
    // of one rule are now two, and with two verticals only a box is left.
    return !TooFew(horizontals, verticals);
}

// Cuts the page into bands of verticals that follow or overlap one another in height, then hands
// each horizontal to a band. Bands with fewer than two lines either way are dropped.
std::vector<PdfRulingGroup> PdfTableFrameDetector::GroupByVerticalLines(std::vector<PdfRulingLine>& horizontals,
                                                                        std::vector<PdfRulingLine>& verticals) const
{
    std::vector<PdfRulingGroup> groups;
    std::vector<PdfRulingLine> sorted = verticals;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.y0 > b.y0; });
    PdfRulingGroup open;
    auto close = [&]() {
        if (open.verticals.size() >= 2)
            groups.push_back(std::move(open));
        // Starts afresh whether the group was moved out or was too small to keep.
        open = PdfRulingGroup();
    };
    for (const PdfRulingLine& line : sorted) {
        // Lines come by falling top. After one from 100 to 60, a line with its top at 60.5 joins,
        // since 60.5 is at least 59; one with its top at 50 opens a new band.
        if (!open.verticals.empty() && line.y0 >= open.verticals.back().y1 - kReach) {
            open.bottom = std::min(open.bottom, line.y1);
            open.top = std::max(open.top, line.y0);
            open.verticals.push_back(line);
            continue;
        }
        if (!open.verticals.empty())
            close();
        open.top = line.y0;
        open.bottom = line.y1;
        open.verticals.push_back(line);
    }
    close();

    // A horizontal belongs to one band at most: where the margins of two bands both admit it, the
    // earlier one takes it.
    std::vector<bool> taken(horizontals.size(), false);
    for (PdfRulingGroup& group : groups) {
        for (size_t i = 0; i < horizontals.size(); ++i) {
            const PdfRulingLine& line = horizontals[i];
            if (!taken[i] && group.bottom - kReach < line.y0 && line.y0 < group.top + kReach) {
                group.horizontals.push_back(line);
                taken[i] = true;
            }
        }
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const PdfRulingGroup& g) {
                                    return g.horizontals.size() < 2 || g.verticals.size() < 2;
                                }),
                 groups.end());
    return groups;
}

// Does across the page what the grouping did down it: tables side by side in one band are parted
// where the horizontals leave a gap. It reorders the horizontals of the groups passed in.
std::vector<PdfRulingGroup> PdfTableFrameDetector::SplitByHorizontalLines(std::vector<PdfRulingGroup>& groups) const
{
    std::vector<PdfRulingGroup> result;
    for (PdfRulingGroup& group : groups) {
        std::stable_sort(group.horizontals.begin(), group.horizontals.end(),
                         [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.x0 < b.x0; });
        std::vector<PdfRulingGroup> parts;
        PdfRulingGroup open;
        auto close = [&]() {
            if (open.horizontals.size() >= 2)
                parts.push_back(std::move(open));
            open = PdfRulingGroup();
        };
        for (const PdfRulingLine& line : group.horizontals) {
            // After a rule from 50 to 200, one starting at 201 still joins, while one starting at
            // 220 begins the next part.
            if (!open.horizontals.empty() && line.x0 <= open.horizontals.back().x1 + kReach) {
                open.left = std::min(open.left, line.x0);
                open.right = std::max(open.right, line.x1);
                open.horizontals.push_back(line);
                continue;
            }
            if (!open.horizontals.empty())
                close();
            open.left = line.x0;
            open.right = line.x1;
            open.horizontals.push_back(line);
        }
        close();

        std::vector<PdfRulingLine> verticals = group.verticals;
        std::stable_sort(verticals.begin(), verticals.end(),
                         [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.x0 < b.x0; });
        std::vector<bool> taken(verticals.size(), false);
        for (PdfRulingGroup& part : parts) {
            part.top = group.top;
            part.bottom = group.bottom;
            for (size_t i = 0; i < verticals.size(); ++i) {
                // The vertical's x must lie within the part's width, widened by the reach, and the
                // first part that fits takes it.
                if (!taken[i] && part.left - kReach < verticals[i].x0 && verticals[i].x0 < part.right + kReach) {
                    part.verticals.push_back(verticals[i]);
                    taken[i] = true;
                }
            }
            // TooFew alone would let a single vertical with three horizontals through, and a frame
            // needs a left and a right side.
            if (!TooFew(part.horizontals, part.verticals) && part.horizontals.size() >= 2 && part.verticals.size() >= 2)
                result.push_back(std::move(part));
        }
    }
    return result;
}

// Takes the extreme lines as the four sides and checks them against each other and against the
// lines between. The frame is written only on success.
bool PdfTableFrameDetector::GetFrameRect(PdfPage& page, PdfRulingGroup& group, PdfRect& frame) const
{
    std::vector<PdfRulingLine>& h = group.horizontals;
    std::vector<PdfRulingLine>& v = group.verticals;
    if (h.size() < 2 || v.size() < 2)
        return false;
    std::stable_sort(h.begin(), h.end(), [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.y0 > b.y0; });
    std::stable_sort(v.begin(), v.end(), [](const PdfRulingLine& a, const PdfRulingLine& b) { return a.x0 < b.x0; });
    // These refer into the sorted vectors, which must not be reordered or resized from here on.
    const PdfRulingLine& top = h.front();
    const PdfRulingLine& bottom = h.back();
    const PdfRulingLine& left = v.front();
    const PdfRulingLine& right = v.back();
    // Opposite sides must end alike: a top from 50 to 300 matches a bottom from 50.5 to 300.5, but
    // not one that ends at 302.
    if (std::fabs(top.x0 - bottom.x0) > kReach || std::fabs(top.x1 - bottom.x1) > kReach)
        return false;
    if (std::fabs(left.y0 - right.y0) > kReach || std::fabs(left.y1 - right.y1) > kReach)
        return false;
    // Inner verticals may stop short, as they do around merged cells, but may not stick out above
    // the top or below the bottom. With just two verticals, a third horizontal is needed instead.
    if (v.size() >= 3) {
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i].y0 > top.y0 + kReach || v[i].y1 < bottom.y1 - kReach)
                return false;
        }
    } else if (h.size() < 3) {
        return false;
    }
    // The same rule for inner horizontals, held against the left and right sides.
    if (h.size() >= 3) {
        for (size_t i = 1; i + 1 < h.size(); ++i) {
            if (h[i].x0 < left.x0 - kReach || h[i].x1 > right.x1 + kReach)
                return false;
        }
    }
    // The union of the outer lines' path boxes, in their holder's space, from the first box
    // on: a fixed start would clamp frames at negative or large coordinates.
    bool any = false;
    PdfRect r;
    for (const PdfRulingLine* line : {&top, &bottom, &left, &right}) {
        // The boxes are used rather than the line coordinates, because those are in rotated units.
        // A path that is the source of several sides is simply counted again, which leaves the
        // union unchanged.
        for (const PdfPathObject* source : line->sources) {
            const PdfRect& b = source->GetBBox();
            if (!any) {
                r = b;
                any = true;
                continue;
            }
            r.x0 = std::min(r.x0, b.x0);
            r.y0 = std::min(r.y0, b.y0);
            r.x1 = std::max(r.x1, b.x1);
            r.y1 = std::max(r.y1, b.y1);
        }
    }
    // A union without width or height is no frame.
    if (!any || top.sources.empty() || r.x0 == r.x1 || r.y0 == r.y1)
        return false;
    // Any source's holder would do for the mapping, as all candidates of one detection come from
    // the same holder.
    frame = page.HolderRectToPage(top.sources.front()->GetHolder(), r);
    return true;
}

} // namespace folvane
