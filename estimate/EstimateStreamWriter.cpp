#include "EstimateStreamWriter.h"

#include "TXML_Estimate_Document.h"
#include "XmlStreamWriter.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Writes the chapters handed over on a second thread, in order, while the next ones are made; they are
// freed by the thread that made them, at its next hand-over, which keeps the writer (the slower of the
// two) to writing and lets memory go back where it was taken. Nothing else reads or changes a chapter
// once it is handed over.
class ChapterWriter
{
public:
    ChapterWriter(XmlStreamWriter &out, const RegionalSettings &regional)
        : m_out(out), m_regional(regional), m_thread([this] { run(); })
    {
    }
    ~ChapterWriter() { stop(); }
    ChapterWriter(const ChapterWriter &) = delete;
    ChapterWriter &operator=(const ChapterWriter &) = delete;

    // Queues the chapter; waits while a few are still waiting, so that memory stays bounded. Rethrows
    // what writing an earlier chapter threw.
    void add(std::unique_ptr<TXML_Estimate_Item> chapter)
    {
        std::vector<std::unique_ptr<TXML_Estimate_Item>> written;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_queue.size() < kWaiting || m_error; });
            if (m_error)
                std::rethrow_exception(m_error);
            m_queue.push_back(std::move(chapter));
            written.swap(m_written);
            m_changed.notify_all();
        }
    }
    // Waits until every chapter handed over is written; rethrows what writing threw.
    void finish()
    {
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    static constexpr std::size_t kWaiting = 2;

    void run()
    {
        for (;;) {
            std::unique_ptr<TXML_Estimate_Item> chapter;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty())
                    return;
                chapter = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            try {
                chapter->WriteToStream(m_out, m_regional);
                std::lock_guard lock(m_mutex);
                m_written.push_back(std::move(chapter));
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
                m_changed.notify_all();
                return;
            }
        }
    }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    XmlStreamWriter &m_out;
    const RegionalSettings m_regional;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TXML_Estimate_Item>> m_queue;
    std::vector<std::unique_ptr<TXML_Estimate_Item>> m_written; // freed by add() or with the writer
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the rest is ready
};

EstimateStreamWriter::EstimateStreamWriter(TXML_Estimate_Document &document, const QString &fileName,
                                           const RegionalSettings &regional)
    : m_document(document), m_fileName(fileName), m_regional(regional)
{
    if (!m_document.CanWriteWhileFilling())
        return;
    m_file = std::make_unique<XmlStreamFile>(fileName, XmlEncoding::Utf8);
    XmlStreamWriter &out = m_file->writer();
    TXML_Estimate_Container *chapters = m_document.Chapters();
    m_document.WriteStartToStream(out, m_regional);
    const int chaptersAt = m_document.IndexOf(chapters);
    for (int i = 0; i < chaptersAt; ++i)
        m_document.GetItem(i)->WriteToStream(out, m_regional);
    chapters->WriteStartToStream(out, m_regional);
    m_chapters = std::make_unique<ChapterWriter>(out, m_regional);
}

EstimateStreamWriter::~EstimateStreamWriter() = default;

void EstimateStreamWriter::chapterFinished(TXML_Estimate_Item *lastFinished)
{
    TXML_Estimate_Container *chapters = m_document.Chapters();
    if (!m_chapters || chapters->IndexOf(lastFinished) < 0)
        return;
    for (bool done = false; !done;) {
        TXML_Estimate_Item *chapter = chapters->GetItem(0);
        done = chapter == lastFinished;
        m_chapters->add(chapters->Delete(chapter, false));
    }
}

void EstimateStreamWriter::finish()
{
    if (!m_file) {
        m_document.WriteToXML(m_fileName, m_regional);
        return;
    }
    m_chapters->finish();
    XmlStreamWriter &out = m_file->writer();
    TXML_Estimate_Container *chapters = m_document.Chapters();
    for (int i = 0; i < chapters->ItemCount(); ++i)
        chapters->GetItem(i)->WriteToStream(out, m_regional);
    out.endElement();
    for (int i = m_document.IndexOf(chapters) + 1; i < m_document.ItemCount(); ++i)
        m_document.GetItem(i)->WriteToStream(out, m_regional);
    out.endElement();
    m_file->commit();
}
