/*
 * Writes the report as one HTML stream. WriteReportPage emits the head with the inline stylesheet,
 * then the summary, the matrix, the per-class table and the misclassified pictures, each section
 * reading the same TReportPage and writing to the same FILE through Put. Put looks at no result:
 * the stream keeps its error flag, which is read once at the end. Class titles, paths and notes
 * pass through HtmlEscaped before they are joined to markup. ShownMisclassified applies the same
 * picture bound as the picture section, so a caller can learn beforehand which paths will appear.
 */
#include "report/page/report_page.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "files/read_whole_file.h"
#include "report/page/html_text.h"

namespace {

// The selectors repeat the class names that the functions below write, so renaming one side alone
// loses the styling. The placeholder has the same 64 px square as a picture, which keeps the grid
// even when a picture is missing.
const char kStyle[] =
    "body{font-family:system-ui,sans-serif;margin:2em;color:#222;max-width:1100px}"
    "h1{margin-bottom:.2em}h2{margin-top:1.6em}"
    ".files{color:#555}.files code{word-break:break-all}"
    ".summary{display:flex;gap:1.2em;flex-wrap:wrap;margin:0;padding:0}"
    ".summary div{background:#f3f5f7;border-radius:8px;padding:.6em 1.2em;min-width:7em}"
    ".summary dt{color:#555;font-size:.9em}.summary dd{margin:0;font-size:1.6em;font-weight:600}"
    "table{border-collapse:collapse;font-size:.9em}"
    "th,td{border:1px solid #ddd;padding:.3em .55em;text-align:right}"
    "th{background:#f3f5f7;font-weight:600}"
    "table.confusion td{min-width:2.6em}td.dark{color:#fff}"
    ".note{color:#555}"
    ".grid{display:flex;flex-wrap:wrap;gap:.7em}"
    "figure{margin:0;width:8.5em;font-size:.8em;background:#f3f5f7;border-radius:6px;"
    "padding:.4em;text-align:center}"
    "figure img,figure .missing{width:64px;height:64px;image-rendering:pixelated;display:block;"
    "margin:0 auto .3em}"
    "figure .missing{background:#ddd;color:#777;line-height:64px}"
    "figcaption .true{color:#1b7a3d}figcaption .predicted{color:#c62828}"
    "figcaption .path{color:#777;word-break:break-all}"
    "figcaption .source{color:#555;word-break:break-all}";

// Output ends at the first NUL, because the text goes by c_str(). HtmlEscaped turns a NUL into
// U+FFFD, so an escaped path is still written whole.
void Put(std::FILE* out, const std::string& text) {
  std::fputs(text.c_str(), out);
}

// The whole title is escaped here, so the result goes straight into markup and must not be escaped
// a second time.
std::string ClassHeading(const TReportPage& page, std::int32_t label) {
  return HtmlEscaped(ClassTitle(page.names, label));
}

// Gives three decimals, so 2 of 3 is 0.667. A zero whole has no ratio and shows as a dash: a class
// that was never predicted has no precision, which is not the same as a precision of 0.000.
std::string Ratio(std::size_t part, std::size_t whole) {
  if (whole == 0) return "&ndash;";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// Expects at least one image, since the accuracy divides by their count.
void PutSummary(const TReportPage& page, std::FILE* out) {
  const TConfusion& confusion = page.confusion;
  const double accuracy =
      static_cast<double>(confusion.correct) / static_cast<double>(confusion.images);
  Put(out, "<dl class=\"summary\">");
  // Each name is both the visible label and the id of its value, so rewording a label changes the
  // id as well. Fixed words and numbers need no escaping.
  const std::pair<const char*, std::string> figures[] = {
      {"accuracy", ShareText(accuracy)},
      {"images", std::to_string(confusion.images)},
      {"correct", std::to_string(confusion.correct)},
      {"misclassified", std::to_string(confusion.misclassified.size())},
      {"classes", std::to_string(confusion.classes.size())},
  };
  for (const auto& [name, value] : figures) {
    Put(out,
        std::string("<div><dt>") + name + "</dt><dd id=\"" + name + "\">" + value + "</dd></div>");
  }
  Put(out, "</dl>\n");
}

// Shaded by the cell's share of its row: green on the diagonal, red off it.
std::string CellStyle(std::size_t count, std::size_t row_total, bool diagonal) {
  // An empty cell gets no attribute and keeps the plain background. The second test keeps the
  // division below away from a zero total.
  if (count == 0 || row_total == 0) return "";
  const double share = static_cast<double>(count) / static_cast<double>(row_total);
  char style[96];
  // The opacity starts at 0.08, so that one image in a large row can still be seen: 1 of 4 gives
  // 0.08 + 0.92 * 0.25 = 0.310, and a full row gives 1.000. Above half the row the cell also gets
  // the class that turns its text white. The result begins with a space because it directly
  // follows another attribute.
  std::snprintf(style, sizeof style, " style=\"background:rgba(%s,%.3f)\"%s",
                diagonal ? "27,122,61" : "198,40,40", 0.08 + 0.92 * share,
                share > 0.5 ? " class=\"dark\"" : "");
  return style;
}

void PutConfusionMatrix(const TReportPage& page, std::FILE* out) {
  const TConfusion& confusion = page.confusion;
  Put(out, "<h2>Confusion matrix</h2>\n");
  // The cells grow with the square of the classes: 60 classes, which still get their table,
  // already make 3600. Above that a note takes the table's place and the rest of the page follows
  // as usual.
  if (confusion.classes.size() > kMaxMatrixClasses) {
    Put(out, "<p class=\"note\" id=\"matrix-left-out\">Left out: " +
                 std::to_string(confusion.classes.size()) + " classes, more than the " +
                 std::to_string(kMaxMatrixClasses) + " a readable table can show.</p>\n");
    return;
  }
  Put(out,
      "<p class=\"note\">Rows: true class; columns: predicted class. Each cell is shaded by "
      "its share of the row.</p>\n<table class=\"confusion\"><tr><th>true \\ predicted</th>");
  for (std::int32_t predicted : confusion.classes) {
    Put(out, "<th>" + ClassHeading(page, predicted) + "</th>");
  }
  Put(out, "</tr>\n");
  // Rows and columns walk the same list in the same order, which keeps the cells under their
  // headings and the correct counts on the diagonal.
  for (std::int32_t truth : confusion.classes) {
    auto total = confusion.truth_totals.find(truth);
    // A label without a truth total counts as 0, and CellStyle then leaves its row unshaded.
    const std::size_t row_total = total == confusion.truth_totals.end() ? 0 : total->second;
    Put(out, "<tr><th>" + ClassHeading(page, truth) + "</th>");
    for (std::int32_t predicted : confusion.classes) {
      const std::size_t count = CellCount(confusion, truth, predicted);
      Put(out, "<td data-truth=\"" + std::to_string(truth) + "\" data-predicted=\"" +
                   std::to_string(predicted) + "\"" +
                   CellStyle(count, row_total, truth == predicted) + ">" + std::to_string(count) +
                   "</td>");
    }
    Put(out, "</tr>\n");
  }
  Put(out, "</table>\n");
}

// Uses find because the map is const and a label may be absent: one without an entry counts as 0.
std::size_t TotalOf(const std::map<std::int32_t, std::size_t>& totals, std::int32_t label) {
  auto total = totals.find(label);
  return total == totals.end() ? 0 : total->second;
}

// Correct is the diagonal cell, divided once by the class's predictions and once by its images.
// With 10 images, 8 predictions and 6 correct, the row shows precision 0.750 and recall 0.600.
// This table has no class bound, as it gains one row per class.
void PutPerClass(const TReportPage& page, std::FILE* out) {
  const TConfusion& confusion = page.confusion;
  Put(out,
      "<h2>Per class</h2>\n<p class=\"note\">Precision: the share of the images predicted as "
      "the class that are of it. Recall: the share of the class's images predicted as it."
      "</p>\n<table class=\"classes\"><tr><th>label</th><th>class</th><th>images</th>"
      "<th>predicted</th><th>correct</th><th>precision</th><th>recall</th></tr>\n");
  for (std::int32_t label : confusion.classes) {
    const std::size_t images = TotalOf(confusion.truth_totals, label);
    const std::size_t predicted = TotalOf(confusion.predicted_totals, label);
    const std::size_t correct = CellCount(confusion, label, label);
    Put(out, "<tr data-label=\"" + std::to_string(label) + "\"><td>" + std::to_string(label) +
                 "</td><td>" + ClassHeading(page, label) + "</td><td>" + std::to_string(images) +
                 "</td><td>" + std::to_string(predicted) + "</td><td>" + std::to_string(correct) +
                 "</td><td>" + Ratio(correct, predicted) + "</td><td>" + Ratio(correct, images) +
                 "</td></tr>\n");
  }
  Put(out, "</table>\n");
}

// The picture file itself as a data: URI, or a placeholder saying why not.
std::string Picture(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A path holding a NUL is turned away first, because c_str() would end there and name a
  // different file. The size bound applies to the raw bytes: 65536 of them become 87384 characters
  // of base64.
  const ReadFileResult read =
      path.find('\0') != std::string::npos
          ? ReadFileResult::kCannotOpen
          : ReadWholeFile(path.c_str(), kMaxEmbeddedPictureBytes, FileKinds::kRegularOnly, &bytes);
  if (read == ReadFileResult::kTooLarge) return "<div class=\"missing\">too large</div>";
  // The length test must come before the two signature bytes are read. The signature keeps data of
  // another kind from being labelled image/bmp.
  if (read != ReadFileResult::kOk || bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    return "<div class=\"missing\">unreadable</div>";
  }
  return "<img src=\"data:image/bmp;base64," + Base64(bytes) + "\" alt=\"\">";
}

// The file a picture was made from, when the sources name it.
std::string SourceLine(const TReportPage& page, const std::string& path) {
  // A path without a source gives an empty string, so its figure simply lacks this line.
  const auto found = page.sources.find(path);
  if (found == page.sources.end()) return "";
  return "<div class=\"source\">from: " + HtmlEscaped(found->second) + "</div>";
}

void PutMisclassified(const TReportPage& page, std::FILE* out) {
  const std::vector<TMisclassified>& misclassified = page.confusion.misclassified;
  Put(out, "<h2>Misclassified images</h2>\n");
  // With 450 misclassified images the note reads "The first 200 of 450 in path order; 250 left
  // out". Nothing is sorted here: the words "in path order" rely on the order of the list in the
  // confusion.
  const std::size_t shown = std::min(misclassified.size(), kMaxEmbeddedPictures);
  if (misclassified.empty()) {
    Put(out, "<p class=\"note\">None: every image got its true label.</p>\n");
    return;
  }
  std::string note = "<p class=\"note\" id=\"shown\">The first " + std::to_string(shown) + " of " +
                     std::to_string(misclassified.size()) + " in path order";
  if (shown < misclassified.size()) {
    note += "; " + std::to_string(misclassified.size() - shown) + " left out";
  }
  Put(out, note + ".</p>\n");
  if (!page.sources_note.empty()) {
    // WriteReport prints the same note after "Warning: ", so its first letter is raised only here.
    // Escaping first does no harm, since an escaped character begins with '&', which toupper
    // leaves as it is. The cast is needed because toupper does not accept negative character
    // values.
    std::string sources_note = HtmlEscaped(page.sources_note);
    sources_note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sources_note[0])));
    Put(out, "<p class=\"note\" id=\"sources\">" + sources_note + ".</p>\n");
  }
  Put(out, "<div class=\"grid\">\n");
  // Pictures are read, encoded and written one by one, so memory holds one at a time although 200
  // of them can add about 17 MB to the page.
  for (std::size_t i = 0; i < shown; ++i) {
    const TMisclassified& entry = misclassified[i];
    Put(out,
        "<figure data-truth=\"" + std::to_string(entry.truth) + "\" data-predicted=\"" +
            std::to_string(entry.predicted) + "\">" + Picture(entry.path) +
            "<figcaption><div class=\"true\">true: " + ClassHeading(page, entry.truth) +
            "</div><div class=\"predicted\">predicted: " + ClassHeading(page, entry.predicted) +
            "</div><div class=\"path\">" + HtmlEscaped(entry.path) + "</div>" +
            SourceLine(page, entry.path) + "</figcaption></figure>\n");
  }
  Put(out, "</div>\n");
}

}  // namespace

bool WriteReportPage(const TReportPage& page, std::FILE* out) {
  Put(out, std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Classification report</title>\n<style>") +
               kStyle + "</style>\n</head>\n<body>\n<h1>Classification report</h1>\n");
  Put(out, "<p class=\"files\">Ground truth: <code>" + HtmlEscaped(page.ground_truth_path) +
               "</code><br>Predictions: <code>" + HtmlEscaped(page.predictions_path) +
               "</code></p>\n");
  PutSummary(page, out);
  PutConfusionMatrix(page, out);
  PutPerClass(page, out);
  PutMisclassified(page, out);
  Put(out, "</body>\n</html>\n");
  // The error flag stays set after a failed write, so one look covers the whole page. Bytes may
  // still sit in the stream's buffer, so whoever closes the stream has to check that too.
  return std::ferror(out) == 0;
}

// Must take the same first entries as PutMisclassified, or sources would be looked up for other
// pictures than those on the page. A path listed twice counts once in the set.
std::set<std::string> ShownMisclassified(const TConfusion& confusion) {
  std::set<std::string> shown;
  const std::size_t count = std::min(confusion.misclassified.size(), kMaxEmbeddedPictures);
  for (std::size_t i = 0; i < count; ++i) shown.insert(confusion.misclassified[i].path);
  return shown;
}

// Relies on the default stream format: 2.0 / 3 gives 0.666667, 0.5 gives 0.5 and 1.0 gives 1.
std::string ShareText(double share) {
  std::ostringstream text;
  text << share;
  return text.str();
}
