// Data files reopened and passed on: what the program makes of each (the
// file written again, its CSV export, the level histograms, the plotted
// columns, the PDF report, the per-record values), summed up in a few lines
// of sizes and hashes. The summaries that the program gave before the
// reader kept records packed are in reopen_golden.inc; reopen_golden_test
// compares the program's to them.
//
// Only what both the program of then and of now offer is used here, so the
// same summary can be made from either.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "polling/measurement.h"
#include "reports/pdfreport.h"
#include "unit/views/measurement_fixture.h"
#include "views/csvfile.h"
#include "views/datafile.h"
#include "views/histogram.h"
#include "views/plotcolumn.h"

namespace vkz::test {

inline std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

inline std::string hashed(std::string_view bytes) {
  char b[48];
  std::snprintf(b, sizeof b, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(fnv1a(bytes)));
  return b;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string replaced(std::string s, std::string_view from, std::string_view to) {
  for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
    s.replace(i, from.size(), to);
  return s;
}

// A shift of `n` records as the download writes them: a record every ten
// seconds, paused spans, levels of 0, levels of every width.
inline std::string shiftFile(int n, std::string_view dB = " dB") {
  std::string f =
      "VKZ 418\r\n\r\nInformation\r\nEvaluator\tAna M\xFCller\t\r\nEvaluated\tJ. Silva\t\r\n"
      "Department\tPress shop, line 2\t\r\nCompany\tACME \"Noise\" Ltd\t\r\nObservations\tEar muffs 100 "
      "\x80\t\r\n"
      "\r\nHeaderData\r\n\tD1\tD2\tD3\t\r\n"
      "Start Date/Time\t2018/05/23 14:00:00\t2018/05/23 14:00:00\t2018/05/23 14:00:00\t\r\n"
      "Stop Date/Time\t2018/05/24 00:00:00\t2018/05/24 00:00:00\t2018/05/24 00:00:00\t\r\n"
      "Threshold\t80 dB\t70 dB\t80 dB\t\r\nCriterion\t90 dB\t85 dB\t90 dB\t\r\n"
      "Exchange Rate\t5 dB\t3 dB\t3 dB\t\r\nExceedance Level\t115 dB\t115 dB\t115 dB\t\r\n"
      "Interval Time\t0 Min\t0 Min\t0 Min\t\r\n";
  const std::string count = std::to_string(n);
  f += "Total Point\t" + count + "\t" + count + "\t" + count + "\t\r\n";
  f += "PW Duration\t8\t8\t8\t\r\nDuration\t10:00:00\t10:00:00\t10:00:00\t\r\n"
       "Dose\t12.5 %\t3.0 %\t0.4 %\t\r\nLAVG\t85.1 dB\t84.0 dB\t83.2 dB\t\r\n\r\n\r\nRecordData\r\n"
       "No.s\tDate/Time\tLAVG\tLeq\tLCPK\tLZPK\t\r\n";
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  char line[160];
  for (int k = 1; k <= n; ++k) {
    const bool paused = k % 700 > 650;
    const int s = 14 * 3600 + 10 * k;
    std::string cells;
    for (int q = 0; q < 4; ++q) {
      const std::uint32_t tenths =
          next(9) == 0 ? 0 : (q == 0 && k % 997 == 0 ? 5 : 400 + next(1000) + 300 * q);
      std::string cell = paused ? "*" : "";
      if (tenths == 0)
        cell += "--";
      else
        cell += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
      cells += cell + std::string(dB) + "\t";
    }
    std::snprintf(line, sizeof line, "%d\t2018/05/%02d %02d:%02d:%02d\t", k, 23 + s / 86400, s / 3600 % 24,
                  s / 60 % 60, s % 60);
    f += line + cells + "\r\n";
  }
  return f;
}

// The files: as the program writes them, with other line ends and another
// unit, written by hand (records in other forms, out of order, with a gap),
// and cut short.
inline std::vector<std::pair<std::string, std::string>> reopenCases() {
  const std::string shift = shiftFile(3000);
  std::string byHand = shiftFile(12);
  const std::pair<const char*, const char*> edits[] = {
      {"\r\n3\t2018/05/23 14:00:30\t", "\r\n3\t23.05.2018 14:00\t"},
      {"\r\n4\t", "\r\n04\t"},
      {"\r\n5\t2018/05/23 14:00:50\t", "\r\n12\t2018/05/23 14:00:50\t"},
      {"\r\n12\t2018/05/23 14:02:00\t", "\r\n5\t2018/05/23 14:02:00\t"},
      {"\r\n7\t2018/05/23 14:01:10\t", "\r\n17\t2018/05/23 14:01:10\t"},
      {"\r\n9\t2018/05/23 14:01:30\t", "\r\n9\t\t"},
  };
  for (const auto& [from, to] : edits) byHand = replaced(byHand, from, to);
  byHand = replaced(byHand, "Total Point\t12", "Total Point\t20");
  const size_t r10 = byHand.find("\r\n10\t") + 2;
  byHand.replace(r10, byHand.find("\r\n", r10) - r10,
                 "10\t2018/05/23 14:01:40\t85.35 dB\t9,5 dB\t8.5e1 dB\t0.0 dB\t");
  const size_t r11 = byHand.find("\r\n11\t") + 2;
  byHand.replace(r11, byHand.find("\r\n", r11) - r11,
                 "11\t2018/05/23 14:01:50\t *85.3 dB\t*86.0dB\t120.0 dB\t130.5 dB\textra");
  return {
      {"sample", sampleDataFile()},
      {"shift", shift},
      {"shift, CR line ends", replaced(shift, "\r\n", "\r")},
      {"shift, LF line ends", replaced(shift, "\r\n", "\n")},
      {"shift of another unit", shiftFile(500, " dB\xB2")},
      {"shift, UTF-8", "\xEF\xBB\xBF" + replaced(replaced(shiftFile(300), "M\xFC", "M\xC3\xBC"), "100 \x80",
                                                 "100 \xE2\x82\xAC")},
      {"by hand", byHand},
      {"cut short", shift.substr(0, shift.find("\r\n2000\t") + 20)},
  };
}

// What the program makes of the file `bytes` when it is opened: its
// reading, the file written again and exported, the histograms, the plotted
// columns, the PDF report, the values. `dir` takes the files on the way;
// `programFolder` holds Img/ and Fonts/ for the report.
inline std::string reopenSummary(const std::string& bytes, const std::string& dir,
                                 const std::string& programFolder) {
  std::ostringstream out;
  const std::string in = dir + "/in.vkz";
  std::ofstream(in, std::ios::binary) << bytes;
  Grids g = readerGrids();
  MeasurementData m;
  const OpenResult r = ReadDataFile(in, "", g.userInfo, g.header, g.records, m);
  out << "read " << static_cast<int>(r.status) << " " << r.lines << " " << r.records << " " << r.badLine
      << " " << replaced(r.message, in, "IN") << "\n";
  out << "rows " << g.userInfo.rows() << " " << g.header.rows() << " " << g.records.rows() << "\n";

  const std::string saved = dir + "/out.vkz", csv = dir + "/out.csv";
  out << "save " << SaveDataFile(saved, "VKZ 418", g.userInfo, g.header, g.records).ok() << " "
      << hashed(fileBytes(saved)) << "\n";
  out << "csv " << ExportCsvFile(csv, "VKZ 418", g.userInfo, g.header, g.records).ok() << " "
      << hashed(fileBytes(csv)) << "\n";

  for (int col = 2; col <= 5; ++col)
    for (HistResolution res : {HistResolution::Tenth, HistResolution::Whole}) {
      const HistogramResult h = LevelHistogram(g.records, col, res);
      std::string bins, ln;
      for (std::int64_t b : h.bins) bins += std::to_string(b) + ",";
      for (const std::string& l : h.LnValue) ln += l + ",";
      out << "histogram " << col << " " << static_cast<int>(res) << " " << static_cast<int>(h.status) << " "
          << h.HistCount << " " << h.HistFirstBin << " " << h.HistLastBin << " " << hashed(bins) << " "
          << hashed(ln) << "\n";
    }
  for (int col = 2; col <= 5; ++col) {
    const PlotColumnScan scan = ScanPlotColumn(g.records, col);
    const std::vector<double>& v = scan.values();
    std::string spans;
    for (const PauseSpan& s : scan.spans())
      spans += std::to_string(s.pauseRow) + "-" + std::to_string(s.restartRow) + ",";
    out << "plot " << col << " "
        << hashed(std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double))) << " "
        << hashed(spans) << "\n";
  }
  for (const PointValues* a :
       {&m.PointValue1, &m.PointValue2, &m.PointValue3, &m.PointValue4, &m.PointValue5})
    out << "values "
        << hashed(std::string_view(reinterpret_cast<const char*>(a->data()), a->size() * sizeof(double)))
        << "\n";

  struct QuietUi : ReportUi {
    void showProgress(const std::string&) override {}
  } ui;
  ReportData d;
  d.header = g.header;
  d.records = g.records;
  d.userInfo = g.userInfo;
  d.meterModel = "VKZ 418";
  d.fileModel = "VKZ 418";
  d.programFolder = programFolder;
  d.completedText = "Completed";
  const std::string pdf = dir + "/report.pdf";
  const ReportResult report = ExportPdfReport(d, ui, pdf);
  std::string pdfBytes = fileBytes(pdf);
  // The moment the report was written is no part of it.
  const size_t date = pdfBytes.find("/CreationDate (D:");
  if (date != std::string::npos) pdfBytes.replace(date + 17, 14, "YYYYMMDDHHMMSS");
  out << "pdf " << static_cast<int>(report.status) << " " << hashed(pdfBytes) << "\n";
  return out.str();
}

}  // namespace vkz::test
