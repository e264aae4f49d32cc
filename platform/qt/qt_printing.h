// The system's printers through Qt's print support (CUPS where there is one): the printer
// list, the printer dialog, plain-text jobs and the image preview. Jobs can be sent to a PDF
// file instead of the printer. GUI thread only; needs the QApplication.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/printing.h"

class QPrinter;

namespace qtview {

class QtPrinting final : public desktop::Printing {
 public:
  QtPrinting();
  ~QtPrinting() override;
  QtPrinting(const QtPrinting&) = delete;
  QtPrinting& operator=(const QtPrinting&) = delete;

  std::vector<std::string> PrinterNames() override;
  int CurrentPrinter() override;
  void SetCurrentPrinter(int index) override;
  bool ShowPrinterDialog() override;
  desktop::PrintResult PrintText(const std::string& job_title, const std::string& text,
                                 const desktop::PrintFont& font) override;
  void PreviewImage(const std::string& file, const std::string& task_name,
                    const std::string& caption) override;

  // Later jobs are written to this PDF file (replacing it); empty: to the current printer.
  void SetPdfOutput(const std::string& path) { pdf_output_ = path; }

 private:
  // The printer of the next job, set to the PDF output when there is one.
  QPrinter& JobPrinter();
  // Why the printer's last job did not start, for the user.
  static std::string WhyNotPrinted(const QPrinter& printer);
  // A fresh printer in place of one a failed job left active, on the same installed printer.
  void RenewPrinter();

  std::unique_ptr<QPrinter> printer_;
  std::string pdf_output_;
};

}  // namespace qtview
