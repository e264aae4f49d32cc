/*
 * Prints plain text and previews images through one QPrinter, kept from job to job until a text
 * job that did not start has it replaced. The printer dialog and the choice by index change that
 * same printer, so their settings carry over to later jobs. Text and preview both fetch it through
 * JobPrinter, which puts a PDF output in force just before the job.
 */
#include "platform/qt/qt_printing.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/qt/qt_text.h"

namespace qtview {

QtPrinting::QtPrinting() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here, where QPrinter is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
QtPrinting::~QtPrinting() = default;

std::vector<std::string> QtPrinting::PrinterNames() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(FromQt(name));
  return names;
}

// Matches by name against a newly read list; -1 when no listed name equals the printer's.
int QtPrinting::CurrentPrinter() {
  const std::vector<std::string> names = PrinterNames();
  const std::string current = FromQt(printer_->printerName());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == current) return static_cast<int>(i);
  }
  return -1;
}

// The index counts in the list as it is read now, so one kept from an earlier list may name
// another printer; one out of range changes nothing.
void QtPrinting::SetCurrentPrinter(int index) {
  const std::vector<std::string> names = PrinterNames();
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return;
  printer_->setPrinterName(ToQt(names[static_cast<std::size_t>(index)]));
}

bool QtPrinting::ShowPrinterDialog() {
  QPrintDialog dialog(printer_.get());
  return dialog.exec() == QDialog::Accepted;
}

QPrinter& QtPrinting::JobPrinter() {
  if (!pdf_output_.empty()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(ToQt(pdf_output_));
  }
  return *printer_;
}

desktop::PrintResult QtPrinting::PrintText(const std::string& job_title, const std::string& text,
                                           const desktop::PrintFont& font) {
  QTextDocument document;
  QFont qfont(ToQt(font.name), font.size_pt);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  document.setDefaultFont(qfont);
  document.setPlainText(ToQt(text));
  // The font holds no colour, so it is merged over the whole text as a character format. Red is
  // the low byte: 0x0080FF gives red 255, green 128, blue 0.
  QTextCharFormat colour;
  colour.setForeground(QColor(static_cast<int>(font.color & 0xFF),
                              static_cast<int>((font.color >> 8) & 0xFF),
                              static_cast<int>((font.color >> 16) & 0xFF)));
  QTextCursor all(&document);
  all.select(QTextCursor::Document);
  all.mergeCharFormat(colour);
  QPrinter& printer = JobPrinter();
  printer.setDocName(ToQt(job_title));
  document.print(&printer);
  // The print reports nothing: a job that could not start shows only in the printer's state,
  // which then stays active and refuses every later choice (another printer, a PDF file).
  if (printer.printerState() == QPrinter::Idle) return {};
  // The reason must be read before RenewPrinter, which destroys the printer this reference names.
  desktop::PrintResult refused{.printed = false, .reason = WhyNotPrinted(printer)};
  RenewPrinter();
  return refused;
}

std::string QtPrinting::WhyNotPrinted(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    if (printer.outputFileName().isEmpty()) {
      return "no printer is installed (a PDF file can be chosen with Configure/Select Printer)";
    }
    return "the file \"" + FromQt(printer.outputFileName()) + "\" cannot be written";
  }
  return "the printer \"" + FromQt(printer.printerName()) + "\" did not take the job";
}

void QtPrinting::RenewPrinter() {
  const QString name = printer_->printerName();
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // A printer removed meanwhile is not asked for again; the new QPrinter then keeps its default.
  if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name)) {
    printer_->setPrinterName(name);
  }
}

void QtPrinting::PreviewImage(const std::string& file, const std::string& task_name,
                              const std::string& caption) {
  const QImage image(ToQt(file));
  if (image.isNull()) return;
  QPrinter& printer = JobPrinter();
  printer.setDocName(ToQt(task_name));
  QPrintPreviewDialog preview(&printer);
  preview.setWindowTitle(ToQt(caption));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&image](QPrinter* target) {
    QPainter painter(target);
    const QRect page = painter.viewport();
    // The smaller ratio decides: a 400 x 300 image on a 2000 x 3000 page grows five times, to 2000
    // x 1500.
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), image);
  });
  preview.exec();
}

}  // namespace qtview
