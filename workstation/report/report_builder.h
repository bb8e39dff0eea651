// Turns a snapshot of a finished run into the replace-pair set of its
// protocol, in the order the template's placeholders need: longer keys
// before the shorter keys they contain, and of equal keys the first wins.
#ifndef WS_REPORT_REPORT_BUILDER_H
#define WS_REPORT_REPORT_BUILDER_H

#include "replace_pair_set.h"
#include "report_input.h"

namespace report {

class ReportBuilder {
  public:
    explicit ReportBuilder(ReportInput input) : input_(std::move(input)) {}

    // Fills the set (template and report path included: the report is
    // named after the serials in input.reportsFolder, with the template's
    // extension, and never replaces an existing file). -1 when no channel is
    // enabled (the set stays empty), -2 without a template path.
    int BuildReport();

    const ReplacePairSet& set() const { return set_; }
    ReplacePairSet& set() { return set_; }
    bool ChannelPassed(int channel) const;

  private:
    void AddDevicePairs(int n, const ReportDevice& device);
    void AddTables();
    void AddResultPairs(int n, bool passed);

    ReportInput input_;
    ReplacePairSet set_;
};

// The document fields reordered so that a key comes before every shorter key
// it contains, whatever order the controls were made in; otherwise the
// order stays (so of equal keys the first still wins).
std::vector<std::pair<QString, QString>> OrderDocumentPairs(
    std::vector<std::pair<QString, QString>> pairs);

}  // namespace report

#endif
