/*
 * Reads four reference lists on a worker thread, over a connection of its own, and hands them to
 * whoever set OnTerminate. run() executes the queries one after another and Copia turns each row
 * into trimmed text; a failure is kept in m_erro and shown through SyncErro. When the thread has
 * finished, the handler is called and the object deletes itself, so the handler must copy what it
 * wants to keep.
 */
#include "masterdata/thread.trib_get.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"

#include <QCoreApplication>

namespace {

const QString ClasseTribGetThread = QStringLiteral("TTribGetThread");

// Copia o resultado aberto da consulta para a lista (tudo como texto).
void Copia(TQuorQuery& q, TReferenciaTrib& destino)
{
    destino.Campos = q.FieldNames();
    destino.Linhas.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QString> linha;
        for (int c = 0; c < q.FieldCount(); ++c) linha.push_back(q.Fields(c).AsString().trimmed());
        destino.Linhas.push_back(std::move(linha));
    }
    // Set only after the last row, so a copy that throws midway does not mark the list as open.
    destino.Aberto = true;
}

} // namespace

TTribGetThread::TTribGetThread(std::shared_ptr<IFiscalController> dono)
    : m_dono(std::move(dono))
{
    // The object itself is the context, so this runs in the thread that created it and not in the
    // worker.
    connect(this, &QThread::finished, this, [this] {
        try {
            if (OnTerminate) OnTerminate(this);
        } catch (const std::exception& e) {
            if (Tools) Tools->Erro(Local(ClasseTribGetThread, QStringLiteral("OnTerminate"), __LINE__), TextoErro(e));
        }
        OnTerminate = nullptr;
        deleteLater();
    });
}

TTribGetThread::~TTribGetThread()
{
    // run() writes to the members, so it must have ended before they are released.
    wait();
    // As listas são liberadas junto com o objeto; o controlador por último.
    m_referencias = TReferenciasTrib();
    m_dono.reset();
}

void TTribGetThread::run()
{
    try {
        TQuorDB db;
        try {
            TTransacao transacao(db);
            const struct {
                const char* sql;
                TReferenciaTrib* destino;
            } listas[] = {
                {"SELECT COD, DESCR FROM CFOP ORDER BY COD", &m_referencias.CFOP},
                {"SELECT COD FROM CENQ_IPI ORDER BY COD", &m_referencias.CEnq},
                {"SELECT COD, DESCR FROM ANP ORDER BY COD", &m_referencias.ANP},
                {"SELECT UF, SUBSTRING(CODIGO FROM 1 FOR 2) COD FROM MUNICIPIOS GROUP BY 1,2 ORDER BY UF",
                 &m_referencias.UF},
            };
            // An exception ends the loop: lists already read keep their rows and the later ones
            // stay untouched.
            for (const auto& l : listas) {
                db.Query.SetSQL(QString::fromLatin1(l.sql));
                db.Query.Open();
                Copia(db.Query, *l.destino);
                db.Query.Close();
            }
        } catch (const std::exception& e) {
            // The transaction has already been unwound here, so it is not held open while SyncErro
            // blocks.
            m_erro = TextoErro(e);
            SyncErro();
        }
    } catch (const std::exception& e) {
        m_erro = TextoErro(e);
        SyncErro();
    }
}

void TTribGetThread::SyncErro()
{
    const QString titulo = Local(ClasseTribGetThread, QStringLiteral("SyncErro"), __LINE__);
    const QString texto = titulo + QuebraMensagem + QStringLiteral("Erro ao carregar dados de referência da tributação!") +
                          QuebraMensagem + QStringLiteral("Erro: ") + m_erro;
    QObject* gui = QCoreApplication::instance();
    if (!gui) return;
    // The worker waits here until the message has been handled, so the error comes before finished
    // and OnTerminate.
    QMetaObject::invokeMethod(
        gui, [titulo, texto] {
            if (Tools) Tools->Erro(titulo, texto);
        },
        Qt::BlockingQueuedConnection);
}
