/*
 * Runs the product query on a worker thread and turns the rows into cells for a Qt item model. The
 * constructor stores the filters, run builds the SQL from them and leaves fields and rows in
 * m_resultado, and the finished signal then calls OnTerminate on the thread that owns the object,
 * before the object deletes itself. PreencheDadosProduto is separate because item models belong to
 * the interface thread.
 */
#include "masterdata/thread.produto_get.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QVariant>

namespace {

const QString ClasseProdutoGetThread = QStringLiteral("TProdutoGetThread");

QVariant ValorCelula(const TValorBanco& v)
{
    switch (v.TipoValor()) {
    case TValorBanco::Tipo::Nulo: return {};
    case TValorBanco::Tipo::Texto: return v.AsString();
    case TValorBanco::Tipo::Inteiro: {
        const int64_t i = v.AsInt64();
        // Ordinary values stay int; 3000000000 exceeds INT32_MAX (2147483647) and goes on as
        // qlonglong, so it is not cut.
        if (i >= INT32_MIN && i <= INT32_MAX) return int(i);
        return qlonglong(i);
    }
    case TValorBanco::Tipo::Decimal: return QVariant::fromValue(v.AsCurrency());
    case TValorBanco::Tipo::Booleano: return v.AsBoolean();
    case TValorBanco::Tipo::Data: return v.AsDate();
    case TValorBanco::Tipo::Hora: return v.AsTime();
    case TValorBanco::Tipo::DataHora: return v.AsDateTime();
    case TValorBanco::Tipo::Real: return v.AsDouble();
    case TValorBanco::Tipo::Binario: return v.AsBytes();
    }
    return {};
}

} // namespace

void PreencheDadosProduto(const QStringList& campos, const std::vector<std::vector<TValorBanco>>& linhas,
                          QStandardItemModel& destino)
{
    // clear also drops headers and columns, so they are set again on each fill. Rows are sized
    // once, before the loop.
    destino.clear();
    destino.setColumnCount(int(campos.size()));
    destino.setHorizontalHeaderLabels(campos);
    destino.setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        const auto& linha = linhas[size_t(r)];
        // A row shorter than the field list leaves its last cells without an item; surplus values
        // are ignored.
        for (int c = 0; c < int(campos.size()) && c < int(linha.size()); ++c) {
            auto* item = new QStandardItem();
            item->setData(ValorCelula(linha[size_t(c)]), Qt::EditRole);
            item->setEditable(false);
            destino.setItem(r, c, item);
        }
    }
}

// Looks in the headers PreencheDadosProduto wrote. The first match wins, and -1 means the field is
// absent.
int ColunaDadosProduto(const QStandardItemModel& dados, const QString& campo)
{
    for (int c = 0; c < dados.columnCount(); ++c) {
        if (dados.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

TProdutoGetThread::TProdutoGetThread(std::shared_ptr<IProdutoModel> modelo, QStandardItemModel* destino,
                                     QString filtroEstoque, bool ativo, QString busca, int direcao, int idGrupo,
                                     QString ordem, QStringList colunas)
    : m_modelo(std::move(modelo)), m_destino(destino), m_filtroEstoque(std::move(filtroEstoque)), m_ativo(ativo),
      m_busca(std::move(busca)), m_direcao(direcao), m_idGrupo(idGrupo), m_ordem(std::move(ordem)),
      m_colunas(std::move(colunas))
{
    // O tratador de fim roda na thread da interface (onde este objeto vive) e
    // depois a thread se libera; o modelo fica preso até aqui.
    connect(this, &QThread::finished, this, [this] {
        if (OnTerminate) OnTerminate(this);
        // Dropping the handler also frees whatever it captured, without waiting for the deferred
        // delete.
        OnTerminate = nullptr;
        m_modelo.reset();
        deleteLater();
    });
}

TProdutoGetThread::~TProdutoGetThread()
{
    // Qt aborts if a QThread is destroyed while still running.
    wait();
}

QString TProdutoGetThread::MontaSQL() const
{
    QStringList sql;
    sql << QStringLiteral("SELECT");
    sql << m_colunas.join(QStringLiteral(", "));
    sql << QStringLiteral("FROM PRODUTOS WHERE ATIVO = :ATIVO");
    if (m_idGrupo > 0) sql << QStringLiteral("AND ID_GRUPO = :ID_GRUPO");
    sql << QStringLiteral("AND (CPROD CONTAINING :BUSCA OR XPROD CONTAINING :BUSCA OR CBARRA CONTAINING :BUSCA)");
    // Filter, order and columns are joined in as SQL text, not as parameters, so a non-empty
    // filter must bring its own AND.
    sql << m_filtroEstoque + QStringLiteral(" ORDER BY ") + m_ordem;
    sql << (m_direcao == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    return sql.join(QLatin1Char('\n'));
}

void TProdutoGetThread::run()
{
    try {
        TQuorDB db(SoLeitura);
        try {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            q.SetSQL(MontaSQL());
            q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(m_ativo);
            // Same condition as in MontaSQL: the parameter exists only when the group clause was
            // added.
            if (m_idGrupo > 0) q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(m_idGrupo);
            q.ParamByName(QStringLiteral("BUSCA")).SetString(m_busca);
            q.Open();
            m_resultado.Campos = q.FieldNames();
            m_resultado.Linhas = q.Linhas();
            m_resultado.Aberto = true;
            transacao.Confirma();
        } catch (const std::exception& e) {
            // Handled inside so that the transaction has already ended; the outer catch covers a
            // failure to open the database.
            SyncErro(TextoErro(e));
        }
    } catch (const std::exception& e) {
        SyncErro(TextoErro(e));
    } catch (...) {
        SyncErro(QStringLiteral("Erro desconhecido"));
    }
}

void TProdutoGetThread::SyncErro(const QString& mensagemBanco)
{
    // If Confirma fails, the rows are already stored; this discards them so that a failed query
    // delivers none.
    m_resultado = TResultadoProdutos();
    const QString titulo = Local(ClasseProdutoGetThread, QStringLiteral("SyncErro"), __LINE__);
    const QString texto = QStringLiteral("Erro ao listar produtos!") + QuebraMensagem + QStringLiteral("Erro: ") +
                          mensagemBanco;
    QObject* gui = QCoreApplication::instance();
    if (!gui) return;
    // The worker waits here until the interface thread has run the lambda, so finished comes after
    // the error was shown.
    QMetaObject::invokeMethod(
        gui,
        [titulo, texto] {
            if (Tools) Tools->Erro(titulo, texto);
        },
        Qt::BlockingQueuedConnection);
}
