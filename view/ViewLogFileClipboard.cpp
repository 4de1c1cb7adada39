// Copying the selection to the clipboard: Copy (HTML, RTF and text at once), Copy As one
// format, and Copy Column. The desktop's clipboard keeps only the data of the last SetData, so
// Copy places one composite object that offers the three forms.

#include "view/ViewLogFile.h"

#include "controls/DlgStatus.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "core/TextConversion.h"
#include "view/data/ProgressTicker.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <chrono>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr int MaxCopyCount = 1000;
// Walks above this many rows show the progress window.
constexpr int QuietWalk = 999;
constexpr const char* RtfFormat = "text/rtf";

// Up to three attempts, waiting 250, 500 and 750 ms after each failure.
bool OpenClipboardRetry()
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (wxTheClipboard->Open())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt));
    }
    return false;
}

// The desktop's clipboard reports no error code of its own (errno would be some earlier call's):
// the text alone.
void ClipboardError(const std::string& text)
{
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

wxDataObjectSimple* RtfObject(const std::string& rtf)
{
    auto* object = new wxCustomDataObject(wxDataFormat(RtfFormat));
    object->SetData(rtf.size(), rtf.data());
    return object;
}

wxDataObjectSimple* TextObject(const std::string& text)
{
    return new wxTextDataObject(ToWxString(text));
}

// A well-formed UTF-8 text the desktop takes as UTF-8, kept in the bytes it was made in: a
// column of a million rows is not turned into the toolkit's wide text, four bytes a character
// of fresh memory, before anyone pastes it. Asked for the plain text form (in the locale's
// encoding), or for the text itself, it converts as a plain text object does.
class Utf8TextObject : public wxTextDataObject {
public:
    explicit Utf8TextObject(std::string text) : bytes_(std::move(text)) {}

    size_t GetDataSize(const wxDataFormat& format) const override
    {
        if (Utf8(format))
            return bytes_.size();
        Widen();
        return wxTextDataObject::GetDataSize(format);
    }
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override
    {
        if (!Utf8(format))
            return wxTextDataObject::GetDataHere(format, buffer);
        if (!buffer)
            return false;
        std::memcpy(buffer, bytes_.data(), bytes_.size());
        return true;
    }
    size_t GetTextLength() const override
    {
        Widen();
        return wxTextDataObject::GetTextLength();
    }
    wxString GetText() const override
    {
        Widen();
        return wxTextDataObject::GetText();
    }

private:
    static bool Utf8(const wxDataFormat& format) { return format == wxDF_UNICODETEXT; }
    // The wide text, made only when something asks for it.
    void Widen() const
    {
        if (!widened_) {
            const_cast<Utf8TextObject*>(this)->SetText(ToWxString(bytes_));
            widened_ = true;
        }
    }

    std::string bytes_;
    mutable bool widened_ = false;
};

// The document's UTF-8 bytes as they are, without a terminating zero: the toolkit's own HTML
// object copies one byte more than the size it gives, past the end of the desktop's buffer.
wxDataObjectSimple* HtmlObject(const std::string& html)
{
    auto* object = new wxCustomDataObject(wxDataFormat(wxDF_HTML));
    object->SetData(html.size(), html.data());
    return object;
}

// Places one data object, with the command's texts for its failures.
void PlaceOnClipboard(wxDataObject* object, const char* openError, const char* setError)
{
    std::unique_ptr<wxDataObject> owned(object);
    if (!OpenClipboardRetry()) {
        ClipboardError(openError);
        return;
    }
    wxTheClipboard->Clear();
    if (!wxTheClipboard->SetData(owned.release()))
        ClipboardError(setError);
    wxTheClipboard->Close();
}

// Rows read before Copy Column sizes its text for all of them.
constexpr long SampleRows = 1024;

// Sizes the text for all rows from what the first ones took, so a long text is not copied again
// each time it outgrows its room. Where that much cannot be had, the text grows as it goes.
void ReserveForAll(std::string& text, long rows, long selected)
{
    const double each = static_cast<double>(text.size()) / static_cast<double>(rows);
    const double all = each * static_cast<double>(selected) * 1.05 + 4096;
    if (all >= static_cast<double>(text.max_size()))
        return;
    try {
        text.reserve(static_cast<std::size_t>(all));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

} // namespace

int ViewLogFile::LimitCopyCount()
{
    const long selected = GetSelectedCount();
    if (selected <= MaxCopyCount)
        return static_cast<int>(selected);
    std::ostringstream question;
    WriteThousands(static_cast<std::uint32_t>(selected), question);
    question << " entries are selected and a maximum of " << MaxCopyCount << " entries can be copied at one time.\n"
             << "Do you want to continue with the first " << MaxCopyCount << " entries?";
    if (ShowMessageBox(question.str(), MB_YESNO | MB_ICONWARNING) == IDYES)
        return MaxCopyCount;
    ShowMessageBox("You may save your selection as a file from the 'File' menu.", MB_OK | MB_ICONINFORMATION);
    return -1;
}

void ViewLogFile::CopySelection()
{
    const int count = LimitCopyCount();
    if (count < 0)
        return;
    std::ostringstream html;
    std::ostringstream rtf;
    std::ostringstream text;
    try {
        WriteSelectionHtml(html, count, "\r\n");
        WriteSelectionRtf(rtf, count, "\r\n");
        WriteSelectionText(text, count, "\r\n");
    } catch (const std::bad_alloc&) {
        ClipboardError("Error allocating clip board buffer.");
        return;
    }
    auto* all = new wxDataObjectComposite;
    all->Add(HtmlObject(html.str()), true);
    all->Add(RtfObject(rtf.str()));
    all->Add(TextObject(text.str()));
    PlaceOnClipboard(all, "Cannot open the clip board for HTML format.", "Unable to set HTML data.");
}

void ViewLogFile::CopySelectionAs(int command)
{
    const int count = LimitCopyCount();
    if (count < 0)
        return;
    std::ostringstream out;
    wxDataObjectSimple* object = nullptr;
    const char* openError = "";
    const char* setError = "";
    try {
        switch (command) {
        case ID_VIEW_COPY_AS_TEXT:
            WriteSelectionText(out, count, "\r\n");
            object = TextObject(out.str());
            openError = "Cannot open the clip board for Simple Text format.";
            setError = "Unable to set Simple Text data.";
            break;
        case ID_VIEW_COPY_AS_CSV:
            WriteSelectionCsv(out, true, count, "\r\n");
            object = TextObject(out.str());
            openError = "Cannot open the clip board for CSV format.";
            setError = "Unable to set OEM text data.";
            break;
        case ID_VIEW_COPY_AS_RTF:
            WriteSelectionRtf(out, count, "\r\n");
            object = RtfObject(out.str());
            openError = "Cannot open the clip board for RTF format.";
            setError = "Unable to set RTF data.";
            break;
        case ID_VIEW_COPY_AS_HTML:
            WriteSelectionHtml(out, count, "\r\n");
            object = HtmlObject(out.str());
            openError = "Cannot open the clip board for HTML format.";
            setError = "Unable to set HTML data.";
            break;
        case ID_VIEW_COPY_AS_XML:
            WriteSelectionXml(out, count, "\r\n");
            object = TextObject(out.str());
            openError = "Cannot open the clip board for XML format.";
            setError = "Unable to set clip OEM text data.";
            break;
        default:
            return;
        }
    } catch (const std::bad_alloc&) {
        ClipboardError("Error allocating clip board buffer.");
        return;
    }
    PlaceOnClipboard(object, openError, setError);
}

void ViewLogFile::CopyColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(columnCount_))
        return;
    const long selected = GetSelectedCount();
    std::string text;
    std::string decoded;
    try {
        std::unique_ptr<DlgStatus, void (*)(DlgStatus*)> progress(nullptr, [](DlgStatus* d) { d->Destroy(); });
        if (selected > QuietWalk) {
            progress.reset(new DlgStatus);
            if (!progress->Create(this, "Copying column."))
                progress.reset();
            else
                progress->SetRange(static_cast<int>(selected));
        }
        ProgressTicker ticker;
        long item = -1;
        for (long i = 0; i < selected; ++i) {
            if (progress && ticker.Due()) {
                progress->SetProgress(static_cast<int>(i));
                progress->PumpMessages();
                if (progress->IsCancelled())
                    return;
            }
            item = GetNextItem(item, ListNextSelected);
            if (item < 0)
                break;
            if (i > 0)
                text += "\r\n";
            LogEntry* entry = nullptr;
            try {
                entry = entryCache_.GetEntry(ItemToEntry(static_cast<int>(item)), false, column);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                entry = nullptr;
            }
            // Each text as the list shows it.
            const char* value = entry ? entry->GetColumnText(column) : nullptr;
            text += WellFormedUtf8(value ? value : "", decoded);
            if (i + 1 == SampleRows && selected > SampleRows)
                ReserveForAll(text, SampleRows, selected);
        }
    } catch (const std::bad_alloc&) {
        ClipboardError("Error allocating clip board buffer.");
        return;
    } catch (const std::length_error&) {
        ClipboardError("Error allocating clip board buffer.");
        return;
    }
    if (!OpenClipboardRetry()) {
        ShowMessageBox("Cannot open the clip board!", MB_OK | MB_ICONERROR);
        return;
    }
    wxTheClipboard->Clear();
    // Well-formed UTF-8: each text was read as the list reads it.
    if (!wxTheClipboard->SetData(new Utf8TextObject(std::move(text))))
        ShowMessageBox("Unable to set clip board data!", MB_OK | MB_ICONERROR);
    wxTheClipboard->Close();
}
