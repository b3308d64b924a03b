/*
 * Gets the solar radio data either from the network or from the copy in the folder, and passes
 * both through Read, which recognizes the product, parses it and keeps the text beside the data. A
 * download is written to the folder only after those checks, so a refused answer leaves the
 * earlier copy as it was.
 */
#include "radio_retrieval.h"

#include "file_io.h"
#include "flux_product.h"

namespace qlr {
namespace {

// The product is about 6 kB (7 days) or 40 kB (45 days).
constexpr std::size_t kMaxRadioBytes = 1024 * 1024;

RadioLoad Read(std::string text) {
    RadioLoad load;
    if (RecognizeFluxProduct(text) != FluxProduct::kSolarRadioData) {
        load.reason = std::string(kNoaaRadioFile) + ": " + msg::kNotAFluxFile;
        return load;
    }
    RadioParse parse = ParseRadioData(text);
    if (!parse.data) {
        load.reason = std::string(kNoaaRadioFile) + ": " + parse.error;
        return load;
    }
    load.data = std::move(parse.data);
    load.text = std::move(text);
    return load;
}

} // namespace

RadioLoad DownloadRadioData(Downloader& downloader, const std::filesystem::path& folder) {
    RadioLoad load;
    std::string body;
    if (!downloader.Download(body, load.reason)) {
        return load;
    }
    // Checked before it is kept: a wrong address answering with another product or a
    // page must not replace good days.
    if (RecognizeFluxProduct(body) != FluxProduct::kSolarRadioData) {
        load.reason = std::string("the answer is ") + msg::kNotAFluxFile;
        return load;
    }
    RadioLoad checked = Read(std::move(body));
    // Text that parses but holds no day is turned into a failure here, before the write below.
    if (checked.data && checked.data->days.empty()) {
        checked.data.reset();
        checked.reason = std::string(kNoaaRadioFile) + ": headings without a day of values";
    }
    if (!checked.data) {
        checked.reason = "the answer is not readable NOAA solar radio data (" +
                         checked.reason.substr(checked.reason.find(": ") + 2) + ")";
        return checked;
    }
    std::string why;
    if (!ReplaceFileAtomically(folder / kNoaaRadioFile, checked.text, &why)) {
        // The data stays valid when only the write fails, so a result can carry both data and a
        // reason.
        checked.reason = std::string(kNoaaRadioFile) + " could not be written: " + why;
    }
    return checked;
}

RadioLoad LoadRadioData(const std::filesystem::path& folder) {
    std::string why;
    std::optional<std::string> bytes = ReadWholeFile(folder / kNoaaRadioFile, &why, kMaxRadioBytes);
    if (!bytes) {
        RadioLoad load;
        load.reason = std::string(kNoaaRadioFile) + ": " + why;
        return load;
    }
    return Read(std::move(*bytes));
}

} // namespace qlr
