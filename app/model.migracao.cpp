/*
 * Moves the data of an old Firebird database into the current one in phases, writing a text report
 * as it goes. RestauraAntigo produces the old database file, PreVoo counts impediments,
 * ResgataXMLs saves authorised documents to disk, Bombeia copies the tables in a single
 * transaction, PosProcessa re-evaluates the sales and Conferencia compares both sides. Most reads
 * go through one shared query per database, so a new read on a side discards the previous result.
 * Column lists come from the two catalogues, and FiltroTabela decides both which rows enter and
 * which are later reported as refused.
 */
#include "app/model.migracao.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "pos/model.venda.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

const QString ClasseMigracao = QStringLiteral("TMigracaoModel");
const QString TituloProgresso = QStringLiteral("Migrando dados do sistema antigo...");
// This CFOP is the fallback: IdRevenda looks up its rule and Bombeia gives that ID_TRIB to each
// product before ApontaTrib refines it. ConfereTrib requires a rule with the same CFOP through the
// "5102" row of RegrasObrigatorias, so the two texts have to change together.
const QString CfopRevenda = QStringLiteral("5102");

// As 13 tabelas migradas, na ordem das chaves estrangeiras.
const QStringList& TabelasMigradas()
{
    // Parents come before children, so a copy in this order finds its references in place, and
    // LimpaDestino walks the list backwards. Bombeia spells out its copies one by one in the same
    // order, and the number 13 is fixed in LimpaDestino's progress and in report texts; a new
    // table has to be added in all these places.
    static const QStringList t{
        QStringLiteral("VENDEDORES"),       QStringLiteral("CLIENTES"),   QStringLiteral("FORNECEDORES"),
        QStringLiteral("PRODUTOS_GRUPOS"),  QStringLiteral("PRODUTOS"),   QStringLiteral("ABERTURAS_CAIXAS"),
        QStringLiteral("VENDAS"),           QStringLiteral("VENDA_ITENS"), QStringLiteral("PARCELAS"),
        QStringLiteral("PAGAMENTOS"),       QStringLiteral("DESPESA_GRUPOS"), QStringLiteral("DESPESAS"),
        QStringLiteral("CONTAS_PAGAR")};
    return t;
}

// Colunas do destino que a própria cópia fabrica.
const QStringList& ColunasFabricadas()
{
    // Entries are written TABLE.COLUMN because DeParaColunas joins the two names with a dot before
    // looking here. Each one needs its alias in the extra SELECT text that Bombeia passes: ID_TRIB
    // for PRODUTOS, PDV for ABERTURAS_CAIXAS and ID_VENDEDOR for VENDA_ITENS. An entry without
    // such an alias would hide a required column from the pre-flight check.
    static const QStringList c{QStringLiteral("PRODUTOS.ID_TRIB"), QStringLiteral("ABERTURAS_CAIXAS.PDV"),
                               QStringLiteral("VENDA_ITENS.ID_VENDEDOR")};
    return c;
}

// A CFOP that must have at least one row in the destination's TRIB table, whatever its CST; Rotulo
// just completes the failure message. The pair of CFOP and CST is matched later, in RegraCasa and
// ApontaTrib.
struct TRegraObrigatoria {
    const char* Cfop;
    const char* Rotulo;
};
const TRegraObrigatoria RegrasObrigatorias[] = {
    {"5101", "produção própria"},
    {"5102", "REVENDA - é ela que recebe TODO produto que não casar"},
    {"5405", "substituição tributária"},
    {"5656", "combustível"},
};

// Pairs a table with the reason printed by LinhasRecusadas. Motivo says in words what FiltroTabela
// tests for the same table, so a change in a filter calls for a change here.
struct TRecusa {
    const char* Tabela;
    const char* Motivo;
};
const TRecusa Recusas[] = {
    {"VENDAS", "a venda apontava para uma abertura de caixa que não existe no banco antigo."},
    {"VENDA_ITENS", "o item apontava para uma venda recusada ou para um produto que não existe."},
    {"PARCELAS", "a parcela apontava para uma venda recusada."},
    {"PAGAMENTOS", "o pagamento apontava para uma venda recusada ou para um caixa que não existe."},
    {"DESPESAS", "a despesa apontava para um caixa que não existe."},
};

struct TConsultaValor {
    const char* Rotulo;
    const char* Sql;
};
// Each SELECT runs unchanged in both databases, so it may use only tables and columns that exist
// under the same names on both sides; PAGA, for instance, is missing from the old one. COALESCE
// turns the NULL that SUM gives for no rows into 0, so two empty tables compare as equal.
const TConsultaValor ConsultasValor[] = {
    {"Total dos itens (vendas ativas)",
     "SELECT COALESCE(SUM(I.TOTAL), 0) VALOR FROM VENDA_ITENS I JOIN VENDAS V ON (V.ID = I.ID_VENDA) WHERE V.ATIVO = "
     "TRUE"},
    {"Pagamentos ativos (vendas ativas)",
     "SELECT COALESCE(SUM(P.VALOR), 0) VALOR FROM PAGAMENTOS P JOIN VENDAS V ON (V.ID = P.ID_VENDA) WHERE P.ATIVO = "
     "TRUE AND V.ATIVO = TRUE"},
    {"Troco dos pagamentos ativos",
     "SELECT COALESCE(SUM(P.TROCO), 0) VALOR FROM PAGAMENTOS P JOIN VENDAS V ON (V.ID = P.ID_VENDA) WHERE P.ATIVO = "
     "TRUE AND V.ATIVO = TRUE"},
    {"Parcelas em aberto (saldo devedor)",
     "SELECT COALESCE(SUM(S.RESTANTE), 0) VALOR FROM (SELECT P.VALOR - COALESCE((SELECT SUM(G.VALOR) FROM PAGAMENTOS "
     "G WHERE G.ID_PARCELA = P.ID AND G.ATIVO = TRUE), 0) RESTANTE FROM PARCELAS P JOIN VENDAS V ON (V.ID = "
     "P.ID_VENDA) WHERE P.ATIVO = TRUE AND V.ATIVO = TRUE) S WHERE S.RESTANTE > 0"},
    {"Despesas ativas", "SELECT COALESCE(SUM(D.VALOR), 0) VALOR FROM DESPESAS D WHERE D.ATIVO = TRUE"},
    {"Contas a pagar", "SELECT COALESCE(SUM(C.VALOR), 0) VALOR FROM CONTAS_PAGAR C"},
    {"Estoque dos produtos", "SELECT COALESCE(SUM(P.ESTOQUE), 0) VALOR FROM PRODUTOS P"},
};

// What a customer owes is, per active instalment of an active sale, its value minus the active
// payments tied to it. An instalment of 100 with payments of 30 and 20 leaves 50. One of 100 with
// 120 paid leaves -20 and is dropped by RESTANTE > 0, so an overpayment does not reduce the other
// debts. The open instalments total in ConsultasValor follows the same rule without the grouping.
const char* const SqlSaldoCliente =
    "SELECT S.ID_CLIENTE, SUM(S.RESTANTE) SALDO FROM (SELECT P.ID_CLIENTE, P.VALOR - COALESCE((SELECT SUM(G.VALOR) "
    "FROM PAGAMENTOS G WHERE G.ID_PARCELA = P.ID AND G.ATIVO = TRUE), 0) RESTANTE FROM PARCELAS P JOIN VENDAS V ON "
    "(V.ID = P.ID_VENDA) WHERE P.ATIVO = TRUE AND V.ATIVO = TRUE) S WHERE S.RESTANTE > 0 GROUP BY S.ID_CLIENTE ORDER "
    "BY 1";

// Filtro das linhas do banco antigo que podem entrar (vazio: todas).
QString FiltroTabela(const QString& tabela)
{
    // The text is used in two ways against the old database: CopiaTabela puts it after WHERE to
    // pick the rows that enter, and LinhasRecusadas wraps it in NOT (...) to list the others.
    // EXISTS yields true or false and never NULL, so the two sets add up to the whole table.
    if (tabela == QLatin1String("VENDAS"))
        return QStringLiteral("EXISTS (SELECT 1 FROM ABERTURAS_CAIXAS A WHERE A.ID = VENDAS.ID_ABERTURA_CAIXA)");
    // An item depends on a sale that itself enters, so the sale's own condition is repeated
    // inside. Testing just that the sale exists would let through items of a sale refused for lack
    // of its cash opening, and they would point to a row that was not copied.
    if (tabela == QLatin1String("VENDA_ITENS"))
        return QStringLiteral(
            "EXISTS (SELECT 1 FROM VENDAS V WHERE V.ID = VENDA_ITENS.ID_VENDA AND EXISTS (SELECT 1 FROM "
            "ABERTURAS_CAIXAS A WHERE A.ID = V.ID_ABERTURA_CAIXA)) AND EXISTS (SELECT 1 FROM PRODUTOS P2 WHERE P2.ID = "
            "VENDA_ITENS.ID_PRODUTO)");
    if (tabela == QLatin1String("PARCELAS"))
        return QStringLiteral("EXISTS (SELECT 1 FROM VENDAS V WHERE V.ID = PARCELAS.ID_VENDA AND EXISTS (SELECT 1 "
                              "FROM ABERTURAS_CAIXAS A WHERE A.ID = V.ID_ABERTURA_CAIXA))");
    // Two cash openings are tested: the one of the sale and the payment's own. A payment whose
    // sale is fine but whose own ID_ABERTURA_CAIXA matches nothing is refused as well.
    if (tabela == QLatin1String("PAGAMENTOS"))
        return QStringLiteral(
            "EXISTS (SELECT 1 FROM VENDAS V WHERE V.ID = PAGAMENTOS.ID_VENDA AND EXISTS (SELECT 1 FROM "
            "ABERTURAS_CAIXAS A WHERE A.ID = V.ID_ABERTURA_CAIXA)) AND EXISTS (SELECT 1 FROM ABERTURAS_CAIXAS A2 WHERE "
            "A2.ID = PAGAMENTOS.ID_ABERTURA_CAIXA)");
    if (tabela == QLatin1String("DESPESAS"))
        return QStringLiteral("EXISTS (SELECT 1 FROM ABERTURAS_CAIXAS A WHERE A.ID = DESPESAS.ID_ABERTURA_CAIXA)");
    return QString();
}

// A function-level static holds the hook, so it is shared by the models of the whole process. It
// is returned by reference because DefineGanchoBomba assigns through it. It starts empty, and
// Bombeia tests it before calling.
TGanchoBomba& GanchoBomba()
{
    static TGanchoBomba gancho;
    return gancho;
}

// "%-Ns" e "%Ns" (o texto nunca é cortado).
QString E(const QString& t, int n)
{
    return t.leftJustified(n, QLatin1Char(' '));
}
QString D(const QString& t, int n)
{
    return t.rightJustified(n, QLatin1Char(' '));
}

QString Inteiro(int64_t n)
{
    return Tools->FormataInteiro(int(n));
}

bool ContemSemCaixa(const QStringList& lista, const QString& nome)
{
    return lista.contains(nome, Qt::CaseInsensitive);
}

// Holds the state that the phases share. The setters store what they get and return the object
// itself, so they can be chained. The two connections are opened on first need and then kept: the
// old one until FechaAntigo, the destination until destruction.
class TMigracaoModel final : public IMigracaoModel {
public:
    ~TMigracaoModel() override;

    IMigracaoModel& Progresso(std::shared_ptr<IQuorProgresso> progresso) override
    {
        m_progresso = std::move(progresso);
        return *this;
    }
    IMigracaoModel& Backup(const QString& arquivo) override
    {
        m_backup = arquivo;
        return *this;
    }
    // Keeps just the pointer and does not own the list, so the caller's list has to outlive the
    // phases that write to it. With a null pointer Linha drops the text and SalvaRelatorio returns
    // without writing, while failures are still counted.
    IMigracaoModel& Relatorio(QStringList* linhas) override
    {
        m_relatorio = linhas;
        return *this;
    }

    void RestauraAntigo() override;
    bool PreVoo() override;
    void ResgataXMLs() override;
    void Bombeia() override;
    void PosProcessa() override;
    void Conferencia() override;
    void SalvaRelatorio() override;

    // The restored file lies next to the destination database, whose configured path gives the
    // folder. RestauraAntigo deletes and recreates this file, so the name must stay different from
    // that of the destination database.
    QString CaminhoAntigo() const override { return PastaBanco() + QStringLiteral("/DB_ANTIGO.FDB"); }
    QString PastaXMLs() const override { return PastaBanco() + QStringLiteral("/XMLs_Antigo/"); }
    QString ArquivoRelatorio() const override
    {
        // The name is built once, with the time of the first call, and then remembered. Repeated
        // calls to SalvaRelatorio thus rewrite one file instead of leaving several. The field is
        // mutable because this method is const.
        if (m_arquivoRelatorio.isEmpty())
            m_arquivoRelatorio = PastaBanco() + QStringLiteral("/Migracao_") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd_HH.mm.ss")) +
                                 QStringLiteral(".txt");
        return m_arquivoRelatorio;
    }
    // Turns true right after the commit in Bombeia, before the numbering is restarted. If a later
    // step throws, the caller can still tell that the data is already in the destination.
    bool Confirmado() const override { return m_confirmado; }

private:
    // --- relatório e progresso ---
    void Linha(const QString& t)
    {
        if (m_relatorio) m_relatorio->append(t);
    }
    void Banner(const QString& titulo)
    {
        const QString traco(100, QLatin1Char('='));
        Linha(traco);
        Linha(QStringLiteral(" ") + titulo);
        Linha(traco);
        Linha(QString());
    }
    void Ok(const QString& t) { Linha(QStringLiteral("  [OK] ") + t); }
    void Aviso(const QString& t) { Linha(QStringLiteral("  [AVISO] ") + t); }
    // This is the one place where m_falhas grows. An [AVISO] only informs, but a [FALHA] written
    // during PreVoo makes it return false. Later phases also call this method, so the count after
    // them is no longer the pre-flight result.
    void Falha(const QString& t)
    {
        Linha(QStringLiteral("  [FALHA] ") + t);
        ++m_falhas;
    }
    void Passo(int total, int posicao, const QString& texto)
    {
        if (m_progresso) m_progresso->Atualiza(total, posicao, TituloProgresso, texto);
    }

    // --- caminhos ---
    static TParametrosConexao Parametros() { return ParametrosConexao(); }
    static QString CaminhoBanco()
    {
        const TParametrosConexao p = Parametros();
        return QFileInfo(QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()))).absoluteFilePath();
    }
    static QString PastaBanco() { return QFileInfo(CaminhoBanco()).absolutePath(); }

    // --- leitura dos dois bancos ---
    void AbreAntigo();
    void FechaAntigo() noexcept;
    TQuorDB& Destino();
    TQuorQuery& AbreAntigoSQL(const QString& sql, const TParametrosLista& parametros = {});
    TQuorQuery& AbreDestinoSQL(const QString& sql, const TParametrosLista& parametros = {});
    int64_t InteiroAntigo(const QString& sql, const TParametrosLista& parametros = {});
    int64_t InteiroDestino(const QString& sql, const TParametrosLista& parametros = {});
    bool TabelaExisteAntigo(const QString& tabela);
    int64_t ContaAntigo(const QString& tabela);
    int64_t ContaNovo(const QString& tabela);
    QStringList ListaColunas(const QString& tabela, bool antigo, QStringList* obrigatorias = nullptr);
    bool RegraCasa(const QString& cfop, int64_t cst);

    // --- fase 2 ---
    void ConfereAmbiente();
    void ConfereAntigo();
    void ConfereDestino();
    void DeParaColunas();
    void ConfereApoio(const QString& tabela, const QString& rotulo, const QString& sql);
    void ConfereTrib();
    void ConfereProdutos();
    void ImprimeLista(const QString& rotulo, const QStringList& nomes);

    // --- fase 3 ---
    void ResgataTabela(const QString& tabela, const QString& colunaData, const QString& sufixo, const QString& rotulo);
    QString PastaDoDoc(const TValorBanco& data, const QString& chave);
    void NumeracaoNF();
    void NumeracaoPorChave(const QString& tabela, const QString& rotulo);

    // --- fase 4 ---
    int IdRevenda();
    void ExecutaDestino(const QString& sql);
    void LimpaDestino();
    int CopiaTabela(const QString& tabela, const QString& extra, const QString& filtro, const QString& ordem,
                    const QStringList& excluidas);
    void ApontaTrib();
    void ReiniciaNumeracao();

    // --- fase 6 ---
    void ContagemPorTabela();
    void ConfereValores();
    void ComparaValor(const QString& rotulo, const QString& sql);
    void SaldoPorCliente();
    void VendasResultado();
    void ProdutosARevisar();
    void LinhasRecusadas(const QString& tabela, const QString& motivo);

    QString m_backup;
    std::shared_ptr<IQuorProgresso> m_progresso;
    QStringList* m_relatorio = nullptr;
    int m_falhas = 0;
    std::unique_ptr<TQuorDB> m_antigo;
    // Created by Destino on first use. The deletes and inserts of the copy go through its single
    // connection, which is what makes one rollback enough to undo them.
    std::unique_ptr<TQuorDB> m_destino;
    bool m_confirmado = false;
    mutable QString m_arquivoRelatorio;
};

TMigracaoModel::~TMigracaoModel()
{
    FechaAntigo();
    m_destino.reset();
}

// --- leitura ------------------------------------------------------------------

void TMigracaoModel::AbreAntigo()
{
    // A live connection is reused, so methods can call this freely before reading. The test looks
    // at the connection and not just at the pointer, so an object whose connection dropped is
    // replaced by a new one.
    if (m_antigo && m_antigo->Conexao.Connected()) return;
    TParametrosConexao p;
    try {
        p = Parametros();
    } catch (const std::exception&) {
        throw EQuor(Local(ClasseMigracao, QStringLiteral("AbreAntigo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao obter a senha do banco de dados!"));
    }
    // The other parameters stay as they are for the destination database; only the file path
    // changes.
    p.LocalBanco = CaminhoAntigo();
    try {
        m_antigo = std::make_unique<TQuorDB>(p);
        m_antigo->Conexao.Connect();
    } catch (const std::exception& e) {
        m_antigo.reset();
        throw EQuor(Local(ClasseMigracao, QStringLiteral("AbreAntigo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Não foi possível abrir o banco restaurado \"") + CaminhoAntigo() +
                    QStringLiteral("\"!") + QuebraMensagem + QStringLiteral("Erro: ") + TextoErro(e));
    }
}

void TMigracaoModel::FechaAntigo() noexcept
{
    if (!m_antigo) return;
    try {
        // Separate try blocks keep one failed step from skipping the next: even when closing a
        // query throws, the connection is still asked to disconnect and the object is freed. The
        // rollback loses nothing, because the old database is only read. The destructor relies on
        // no exception leaving this method.
        m_antigo->Query.Close();
        m_antigo->Query2.Close();
        if (m_antigo->Conexao.InTransaction()) m_antigo->Conexao.Rollback();
    } catch (...) {
    }
    try {
        m_antigo->Conexao.Disconnect();
    } catch (...) {
    }
    m_antigo.reset();
    try {
        // O arquivo do banco antigo pode ser apagado na próxima migração.
        LiberaConexoesBanco();
    } catch (...) {
    }
}

TQuorDB& TMigracaoModel::Destino()
{
    // The same object serves the reads, the copy and the numbering, so they share one connection
    // and one transaction. PosProcessa and Conferencia therefore commit explicitly: one to end its
    // read before the sales are reanalysed, the other to see what was confirmed meanwhile.
    if (!m_destino) m_destino = std::make_unique<TQuorDB>();
    return *m_destino;
}

namespace {
void PoeParametros(TQuorQuery& q, const TParametrosLista& parametros)
{
    // Values travel as parameters instead of being pasted into the SQL, so a quote in a text does
    // not alter the statement. The SQL has to be set first, since the names refer to its :NAME
    // markers.
    for (const auto& p : parametros) q.ParamByName(p.first).SetValor(p.second);
}
} // namespace

TQuorQuery& TMigracaoModel::AbreAntigoSQL(const QString& sql, const TParametrosLista& parametros)
{
    AbreAntigo();
    // Callers share this one Query object. Calling AbreAntigoSQL again, even indirectly through
    // ContaAntigo or InteiroAntigo, closes the result that an earlier caller still holds by
    // reference. A caller thus has to finish its loop or copy the rows out before asking for
    // anything else on this side.
    TQuorQuery& q = m_antigo->Query;
    try {
        q.Close();
        q.SetSQL(sql);
        PoeParametros(q, parametros);
        q.Open();
    } catch (const std::exception& e) {
        throw EQuor(Local(ClasseMigracao, QStringLiteral("AbreAntigoSQL"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao consultar o banco antigo: ") + sql + QuebraMensagem +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    return q;
}

TQuorQuery& TMigracaoModel::AbreDestinoSQL(const QString& sql, const TParametrosLista& parametros)
{
    // The destination has its own Query, so a loop over old rows may run queries here without
    // losing its place. Two overlapping reads of the destination still collide, which is why
    // SaldoPorCliente copies the balances into maps before it looks up each name.
    TQuorQuery& q = Destino().Query;
    try {
        q.Close();
        q.SetSQL(sql);
        PoeParametros(q, parametros);
        q.Open();
    } catch (const std::exception& e) {
        throw EQuor(Local(ClasseMigracao, QStringLiteral("AbreDestinoSQL"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao consultar o banco de destino: ") + sql + QuebraMensagem +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    return q;
}

int64_t TMigracaoModel::InteiroAntigo(const QString& sql, const TParametrosLista& parametros)
{
    TQuorQuery& q = AbreAntigoSQL(sql, parametros);
    // Reads the first column of the first row, and gives 0 for a result without rows.
    return q.Eof() ? 0 : q.Fields(0).AsInt64();
}

int64_t TMigracaoModel::InteiroDestino(const QString& sql, const TParametrosLista& parametros)
{
    TQuorQuery& q = AbreDestinoSQL(sql, parametros);
    return q.Eof() ? 0 : q.Fields(0).AsInt64();
}

bool TMigracaoModel::TabelaExisteAntigo(const QString& tabela)
{
    // Asks Firebird's catalogue, leaving out system tables and views. Unquoted names are stored
    // there in upper case, hence the toUpper. ConfereAntigo asks this before counting, because
    // selecting from a missing table would raise an error instead of giving 0.
    return InteiroAntigo(QStringLiteral("SELECT COUNT(*) QTD FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABELA "
                                        "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"),
                         {{QStringLiteral("TABELA"), TValorBanco::DeTexto(tabela.trimmed().toUpper())}}) > 0;
}

int64_t TMigracaoModel::ContaAntigo(const QString& tabela)
{
    // A table name cannot be an SQL parameter, so it is joined to the text. The callers pass names
    // written in this file and not values read from a database; keep it so.
    return InteiroAntigo(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela);
}

int64_t TMigracaoModel::ContaNovo(const QString& tabela)
{
    return InteiroDestino(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela);
}

QStringList TMigracaoModel::ListaColunas(const QString& tabela, bool antigo, QStringList* obrigatorias)
{
    // Computed columns are left out, since they cannot be inserted. NOT NULL may come from the
    // column or from its domain, and so may the default, so both catalogue rows are consulted.
    const QString sql = QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME) COLUNA, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) OBRIGA, CASE WHEN "
        "(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL) THEN 0 ELSE 1 END TEM_DEFAULT FROM "
        "RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) WHERE "
        "RF.RDB$RELATION_NAME = :TABELA AND F.RDB$COMPUTED_SOURCE IS NULL ORDER BY RF.RDB$FIELD_POSITION");
    const TParametrosLista p{{QStringLiteral("TABELA"), TValorBanco::DeTexto(tabela.trimmed().toUpper())}};
    TQuorQuery& q = antigo ? AbreAntigoSQL(sql, p) : AbreDestinoSQL(sql, p);
    QStringList colunas;
    if (obrigatorias) obrigatorias->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString nome = q.FieldByName(QStringLiteral("COLUNA")).AsString().trimmed();
        colunas << nome;
        // A column is required when an INSERT that omits it would fail: NOT NULL and without
        // default. With OBRIGA 1 and TEM_DEFAULT 0 it is listed; with OBRIGA 1 and TEM_DEFAULT 1
        // the default fills it and it stays out of the list.
        if (obrigatorias && q.FieldByName(QStringLiteral("OBRIGA")).AsInteger() == 1 &&
            q.FieldByName(QStringLiteral("TEM_DEFAULT")).AsInteger() != 1)
            *obrigatorias << nome;
    }
    return colunas;
}

// Existe no destino uma regra com o CFOP e o CST/CSOSN? (valores do banco
// antigo: vão sempre como parâmetros)
bool TMigracaoModel::RegraCasa(const QString& cfop, int64_t cst)
{
    // ConfereProdutos and ProdutosARevisar mark a product without an old fiscal row by an empty
    // CFOP and a CST of -1. Such a pair cannot match, so the query is spared and the product
    // counts as one that falls to the resale rule.
    if (cfop.isEmpty() || cst < 0) return false;
    return InteiroDestino(QStringLiteral("SELECT COUNT(*) QTD FROM TRIB WHERE CFOP = :CFOP AND ICMS_CST = :CST"),
                          {{QStringLiteral("CFOP"), TValorBanco::DeTexto(cfop)},
                           {QStringLiteral("CST"), TValorBanco::DeInteiro(cst)}}) > 0;
}

// --- fase 1 -------------------------------------------------------------------

void TMigracaoModel::RestauraAntigo()
{
    Banner(QStringLiteral("MIGRAÇÃO DE DADOS - SISTEMA ANTIGO -> NEW_BALVEX - ") +
           QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    Banner(QStringLiteral("FASE 1 - RESTAURAÇÃO DO BACKUP DO SISTEMA ANTIGO"));
    const QString antigo = CaminhoAntigo();
    Linha(QStringLiteral("  Backup ..........: ") + m_backup);
    Linha(QStringLiteral("  Banco restaurado : ") + antigo);
    Linha(QString());
    Passo(2, 0, QStringLiteral("Preparando a restauração..."));
    // Checked before anything is deleted: with a wrong backup path, the database restored by an
    // earlier run stays as it was.
    if (m_backup.isEmpty() || !QFileInfo(m_backup).isFile())
        throw EQuor(Local(ClasseMigracao, QStringLiteral("RestauraAntigo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("O backup \"") + m_backup + QStringLiteral("\" não foi encontrado!"));
    // The connections have to go first, because on Windows a file that is still open cannot be
    // deleted. FechaAntigo returns early when this object had nothing open, so LiberaConexoesBanco
    // is called here in any case.
    FechaAntigo();
    LiberaConexoesBanco();
    if (QFileInfo::exists(antigo) && !QFile::remove(antigo))
        throw EQuor(Local(ClasseMigracao, QStringLiteral("RestauraAntigo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Não foi possível apagar o \"DB_ANTIGO.FDB\" da migração anterior.") +
                    QuebraMensagem + QStringLiteral("Feche o DBeaver (ou o que estiver com ele aberto) e tente de novo."));
    Passo(2, 1, QStringLiteral("Restaurando com o gbak... isto pode demorar."));
    QString saida;
    {
        TQuorDB db;
        db.Restaura(m_backup, antigo, saida);
    }
    // The return of Restaura is not taken as proof; the file itself must be there, since PreVoo
    // and the later phases open it by this path.
    if (!QFileInfo::exists(antigo))
        throw EQuor(Local(ClasseMigracao, QStringLiteral("RestauraAntigo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("O gbak terminou mas o arquivo \"") + antigo + QStringLiteral("\" não está lá!"));
    Ok(QStringLiteral("Restauração concluída pelo gbak."));
    // A warning in the output does not stop the migration, it just goes into the report. The text
    // is put in upper case so that the word is found however it was written.
    if (saida.toUpper().contains(QLatin1String("WARNING")))
        Aviso(QStringLiteral("O gbak restaurou COM AVISOS (warning na saída) — vale abrir o banco antigo no DBeaver "
                             "antes de seguir."));
    Linha(QString());
    Passo(2, 2, QStringLiteral("Restauração concluída."));
}

// --- fase 2 -------------------------------------------------------------------

bool TMigracaoModel::PreVoo()
{
    m_falhas = 0;
    Banner(QStringLiteral("FASE 2 - PRÉ-VOO (nada é gravado nesta fase)"));
    Passo(7, 0, QStringLiteral("Conferindo o ambiente..."));
    ConfereAmbiente();
    // The other checks need both databases open. When the environment already failed, say because
    // the restored file is missing, opening it would throw; skipping them lets the method end with
    // a report and false.
    if (m_falhas == 0) {
        Destino();
        AbreAntigo();
        Passo(7, 1, QStringLiteral("Conferindo o banco antigo..."));
        ConfereAntigo();
        Passo(7, 2, QStringLiteral("Conferindo o banco de destino..."));
        ConfereDestino();
        Passo(7, 3, QStringLiteral("Levantando o de-para das colunas..."));
        DeParaColunas();
        Passo(7, 4, QStringLiteral("Conferindo formas de pagamento, bandeiras e tipos de venda..."));
        Linha(QStringLiteral("--- TABELAS DE APOIO (os códigos migram crus) ---"));
        // Each of the three queries lists the codes that old movements really use, with the old
        // description alongside. The LEFT JOIN keeps a code whose support row is missing in the
        // old database, so it is still checked against the new one.
        ConfereApoio(QStringLiteral("FORMAS_PAGAMENTO"), QStringLiteral("Forma de pagamento"),
                     QStringLiteral("SELECT DISTINCT P.ID_FORMA_PAGAMENTO ID, F.DESCR FROM PAGAMENTOS P LEFT JOIN "
                                    "FORMAS_PAGAMENTO F ON (F.ID = P.ID_FORMA_PAGAMENTO) WHERE P.ID_FORMA_PAGAMENTO IS "
                                    "NOT NULL ORDER BY 1"));
        // Values not above 0 are filtered out here because Bombeia turns them into NULL, so no
        // such code has to exist in the destination.
        ConfereApoio(QStringLiteral("BANDEIRAS_CARTAO"), QStringLiteral("Bandeira de cartão"),
                     QStringLiteral("SELECT DISTINCT P.ID_BANDEIRA ID, B.DESCR FROM PAGAMENTOS P LEFT JOIN "
                                    "BANDEIRAS_CARTAO B ON (B.ID = P.ID_BANDEIRA) WHERE P.ID_BANDEIRA > 0 ORDER BY 1"));
        ConfereApoio(QStringLiteral("TIPOS_VENDA"), QStringLiteral("Tipo de venda"),
                     QStringLiteral("SELECT DISTINCT V.ID_TIPO_VENDA ID, T.DESCR FROM VENDAS V LEFT JOIN TIPOS_VENDA "
                                    "T ON (T.ID = V.ID_TIPO_VENDA) WHERE V.ID_TIPO_VENDA IS NOT NULL ORDER BY 1"));
        Linha(QString());
        Linha(QStringLiteral("  Obs.: o tipo 4 mudou de nome (ALTERADA -> IRREGULAR), mesma posição — o aviso é "
                             "esperado."));
        Linha(QString());
        Passo(7, 5, QStringLiteral("Conferindo as regras fiscais (TRIB)..."));
        ConfereTrib();
        Passo(7, 6, QStringLiteral("Levantando os produtos..."));
        ConfereProdutos();
    }
    if (m_falhas > 0) {
        Banner(QStringLiteral("PRÉ-VOO REPROVADO - ") + QString::number(m_falhas) + QStringLiteral(" impedimento(s)"));
        Linha(QStringLiteral("  NADA foi gravado. Resolva os [FALHA] acima e rode a migração de novo."));
    } else {
        Banner(QStringLiteral("PRÉ-VOO APROVADO"));
        Linha(QStringLiteral("  Nenhum impedimento: o banco antigo está legível e o destino está pronto."));
    }
    Passo(7, 7, QStringLiteral("Pré-voo concluído."));
    return m_falhas == 0;
}

void TMigracaoModel::ConfereAmbiente()
{
    const TParametrosConexao p = Parametros();
    Linha(QStringLiteral("--- AMBIENTE ---"));
    Linha(QStringLiteral("  Banco de destino : ") + CaminhoBanco());
    Linha(QStringLiteral("  Banco antigo ....: ") + CaminhoAntigo());
    Linha(QStringLiteral("  Conexão .........: ") + (Config ? Config->TipoConexaoParaTexto(p.Tipo) : QString()));
    Linha(QString());
    if (ConexaoEmRede(p.Tipo))
        Falha(QStringLiteral("A migração precisa rodar NA MÁQUINA onde o banco está (conexão local), não em rede."));
    else
        Ok(QStringLiteral("Conexão local — o gbak e as duas conexões falam com o mesmo Firebird."));
    if (!QFileInfo::exists(CaminhoAntigo()))
        Falha(QStringLiteral("O banco restaurado \"") + CaminhoAntigo() +
              QStringLiteral("\" não está lá: a Fase 1 não terminou."));
    Linha(QString());
}

void TMigracaoModel::ConfereAntigo()
{
    Linha(QStringLiteral("--- BANCO ANTIGO (restaurado) ---"));
    TQuorQuery& q = AbreAntigoSQL(QStringLiteral(
        "SELECT M.MON$ODS_MAJOR ODS_MAIOR, M.MON$ODS_MINOR ODS_MENOR, TRIM(D.RDB$CHARACTER_SET_NAME) CHARSET, "
        "RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') ENGINE FROM MON$DATABASE M, RDB$DATABASE D"));
    if (!q.Eof()) {
        Linha(QStringLiteral("  Engine ..........: ") + q.FieldByName(QStringLiteral("ENGINE")).AsString());
        Linha(QStringLiteral("  ODS .............: ") + q.FieldByName(QStringLiteral("ODS_MAIOR")).AsString() +
              QStringLiteral(".") + q.FieldByName(QStringLiteral("ODS_MENOR")).AsString() +
              QStringLiteral("  (13.1 = restaurado nativo na Firebird 5)"));
        Linha(QStringLiteral("  Charset padrão ..: ") + q.FieldByName(QStringLiteral("CHARSET")).AsString());
    }
    Linha(QString());
    Linha(QStringLiteral("  Tabelas que serão migradas (na ordem das FKs):"));
    // A missing table is a failure and is not counted, as the count itself would throw. The loop
    // goes on, so one report names all the missing tables.
    for (const QString& t : TabelasMigradas()) {
        if (TabelaExisteAntigo(t))
            Linha(QStringLiteral("    ") + E(t, 18) + QLatin1Char(' ') + D(Inteiro(ContaAntigo(t)), 12) +
                  QStringLiteral(" registro(s)"));
        else
            Falha(QStringLiteral("A tabela ") + t + QStringLiteral(" não existe no banco antigo."));
    }
    Linha(QString());
    // PRODUTOS_TRIB is not copied, but ApontaTrib and the product checks read CFOP and CSOSN from
    // it, so its absence blocks the migration just as a missing table of the list does.
    if (TabelaExisteAntigo(QStringLiteral("PRODUTOS_TRIB")))
        Linha(QStringLiteral("    ") + E(QStringLiteral("PRODUTOS_TRIB"), 18) + QLatin1Char(' ') +
              D(Inteiro(ContaAntigo(QStringLiteral("PRODUTOS_TRIB"))), 12) +
              QStringLiteral(" regra(s) fiscais de apoio (não migra: vira ID_TRIB)"));
    else
        Falha(QStringLiteral("A tabela PRODUTOS_TRIB não existe no banco antigo — é dela que sai o CFOP/CSOSN de "
                             "cada produto."));
    Linha(QString());
}

void TMigracaoModel::ConfereDestino()
{
    Linha(QStringLiteral("--- BANCO DE DESTINO (novo) ---"));
    // A single NF or sale is enough to refuse the destination, because LimpaDestino later deletes
    // the contents of the migrated tables. Other leftovers, such as registered customers, do not
    // block; they are listed below as rows that will be erased.
    const int64_t nf = ContaNovo(QStringLiteral("NF"));
    const int64_t vendas = ContaNovo(QStringLiteral("VENDAS"));
    if (nf > 0 || vendas > 0)
        Falha(QStringLiteral("O destino JÁ TEM MOVIMENTO (%1 NF e %2 venda(s)). A migração só entra em banco zerado.")
                  .arg(Inteiro(nf), Inteiro(vendas)));
    else
        Ok(QStringLiteral("Destino zerado: nenhuma NF e nenhuma venda."));
    Linha(QString());
    Linha(QStringLiteral("  O que já existe no destino e a bomba (Fase 4) vai APAGAR antes de gravar:"));
    for (const QString& t : TabelasMigradas()) {
        const int64_t n = ContaNovo(t);
        if (n > 0) Linha(QStringLiteral("    ") + E(t, 18) + QLatin1Char(' ') + D(Inteiro(n), 12) + QStringLiteral(" registro(s)"));
    }
    Linha(QString());
}

void TMigracaoModel::ImprimeLista(const QString& rotulo, const QStringList& nomes)
{
    for (const QString& l : QuebraListaColunas(rotulo, nomes)) Linha(l);
}

void TMigracaoModel::DeParaColunas()
{
    Linha(QStringLiteral("--- DE-PARA DAS COLUNAS (a Fase 4 grava pela INTERSEÇÃO do catálogo) ---"));
    Linha(QString());
    for (const QString& t : TabelasMigradas()) {
        if (!TabelaExisteAntigo(t)) continue;
        const QStringList o = ListaColunas(t, true);
        QStringList r;
        const QStringList n = ListaColunas(t, false, &r);
        QStringList migram, codigo, atras, nasce;
        // Each destination column ends in one of three groups. If the old table has it, it is
        // copied; if it is in ColunasFabricadas, Bombeia supplies it; otherwise the INSERT leaves
        // it out and it gets its default or NULL. ABERTURAS_CAIXAS.PDV, when the old table lacks
        // it, goes to the second group.
        for (const QString& c : n) {
            if (ContemSemCaixa(o, c))
                migram << c;
            else if (ContemSemCaixa(ColunasFabricadas(), t + QLatin1Char('.') + c))
                codigo << c;
            else {
                nasce << c;
                // A column outside the INSERT needs a default or must accept NULL. If it is in r
                // it has neither, and the first insert into the table would fail, so it is
                // reported now, before anything is deleted.
                if (ContemSemCaixa(r, c))
                    Falha(QStringLiteral("%1.%2 é NOT NULL sem default no sistema novo, não existe no antigo e ninguém "
                                         "a fabrica — a Fase 4 não teria o que gravar nela.")
                              .arg(t, c));
            }
        }
        // The opposite direction: old columns without a counterpart are merely listed and block
        // nothing.
        for (const QString& c : o)
            if (!ContemSemCaixa(n, c)) atras << c;
        Linha(QStringLiteral("    %1  -  %2 de %3 coluna(s) do destino migram").arg(t).arg(migram.size()).arg(n.size()));
        ImprimeLista(QStringLiteral("migram ......: "), migram);
        if (!codigo.isEmpty()) ImprimeLista(QStringLiteral("vem do código: "), codigo);
        if (!atras.isEmpty()) ImprimeLista(QStringLiteral("fica p/ trás : "), atras);
        if (!nasce.isEmpty()) ImprimeLista(QStringLiteral("nasce default: "), nasce);
        Linha(QString());
    }
}

void TMigracaoModel::ConfereApoio(const QString& tabela, const QString& rotulo, const QString& sql)
{
    struct TCodigo {
        int64_t Id;
        QString Descr;
    };
    std::vector<TCodigo> codigos;
    TQuorQuery& q = AbreAntigoSQL(sql);
    for (q.First(); !q.Eof(); q.Next())
        codigos.push_back({q.FieldByName(QStringLiteral("ID")).AsInt64(), q.FieldByName(QStringLiteral("DESCR")).AsString()});
    for (const TCodigo& c : codigos) {
        // The code goes to the destination unchanged, so what matters is the row with the same ID
        // there. No row is a failure, because the copied movement would point to nothing. Another
        // description is just a warning: sale type 4 reads ALTERADA in the old database and
        // IRREGULAR in the new one.
        TQuorQuery& d = AbreDestinoSQL(QStringLiteral("SELECT DESCR FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"),
                                       {{QStringLiteral("ID"), TValorBanco::DeInteiro(c.Id)}});
        if (d.Eof()) {
            Falha(QStringLiteral("%1 de código %2 é usado no sistema antigo (\"%3\") e NÃO EXISTE no sistema novo.")
                      .arg(rotulo)
                      .arg(c.Id)
                      .arg(c.Descr));
            continue;
        }
        const QString novo = d.Fields(0).AsString().trimmed();
        // Outer blanks and letter case are ignored, so just a real difference in wording gives a
        // warning.
        if (novo.compare(c.Descr.trimmed(), Qt::CaseInsensitive) != 0)
            Aviso(QStringLiteral("%1 de código %2: antigo \"%3\" / novo \"%4\" — o código migra cru, confira se é a "
                                 "mesma coisa.")
                      .arg(rotulo)
                      .arg(c.Id)
                      .arg(c.Descr.trimmed(), novo));
    }
    Linha(QStringLiteral("    ") + E(rotulo, 22) + QLatin1Char(' ') + D(QString::number(codigos.size()), 3) +
          QStringLiteral(" código(s) em uso conferido(s)."));
}

void TMigracaoModel::ConfereTrib()
{
    Linha(QStringLiteral("--- REGRAS FISCAIS DO SISTEMA NOVO (TRIB) ---"));
    Linha(QStringLiteral("  No sistema antigo a tributação era do PRODUTO; aqui ela é uma REGRA apontada pelo"));
    Linha(QStringLiteral("  ID_TRIB. Cada produto antigo casa por CFOP + CSOSN com uma destas:"));
    Linha(QString());
    TQuorQuery& q = AbreDestinoSQL(QStringLiteral("SELECT ID, DESCR, CFOP, ICMS_CST FROM TRIB ORDER BY CFOP, ICMS_CST"));
    if (q.IsEmpty())
        Falha(QStringLiteral("Não há NENHUMA regra fiscal (TRIB) cadastrada no sistema novo."));
    for (q.First(); !q.Eof(); q.Next())
        Linha(QStringLiteral("    ID ") + E(q.FieldByName(QStringLiteral("ID")).AsString(), 5) + QStringLiteral(" CFOP ") +
              E(q.FieldByName(QStringLiteral("CFOP")).AsString(), 6) + QStringLiteral(" CST/CSOSN ") +
              E(q.FieldByName(QStringLiteral("ICMS_CST")).AsString(), 6) + QLatin1Char(' ') +
              q.FieldByName(QStringLiteral("DESCR")).AsString());
    Linha(QString());
    // The listing above has to be finished by now, because InteiroDestino reuses the query it was
    // reading.
    for (const TRegraObrigatoria& r : RegrasObrigatorias) {
        const QString cfop = QString::fromUtf8(r.Cfop);
        if (InteiroDestino(QStringLiteral("SELECT COUNT(*) QTD FROM TRIB WHERE CFOP = :CFOP"),
                           {{QStringLiteral("CFOP"), TValorBanco::DeTexto(cfop)}}) == 0)
            Falha(QStringLiteral("Não há regra fiscal (TRIB) com CFOP ") + cfop + QStringLiteral(" — é a regra de ") +
                  QString::fromUtf8(r.Rotulo) + QStringLiteral(". Cadastre antes de migrar."));
    }
    Linha(QString());
}

void TMigracaoModel::ConfereProdutos()
{
    Linha(QStringLiteral("--- PRODUTOS DO SISTEMA ANTIGO (o de-para do ID_TRIB) ---"));
    Linha(QStringLiteral("  Produtos ........: ") + Inteiro(ContaAntigo(QStringLiteral("PRODUTOS"))));
    Linha(QString());
    Linha(QStringLiteral("  Combinações encontradas (CFOP + CSOSN + ORIGEM), com a contagem:"));
    struct TCombinacao {
        QString Cfop;
        int64_t Csosn;
        int64_t Origem;
        int64_t Qtd;
    };
    std::vector<TCombinacao> combinacoes;
    // Products are joined to their old fiscal row by NCM and CEST. When there is no match, the
    // LEFT JOIN keeps the product and COALESCE gives it an empty CFOP and CSOSN -1, the marks that
    // RegraCasa rejects. ORDER BY 4 DESC puts the most frequent combinations first.
    TQuorQuery& q = AbreAntigoSQL(QStringLiteral(
        "SELECT COALESCE(T.CFOP, '') CFOP, COALESCE(T.ICMS_CST, -1) CSOSN, COALESCE(P.ORIGEM, 0) ORIGEM, COUNT(*) QTD "
        "FROM PRODUTOS P LEFT JOIN PRODUTOS_TRIB T ON (T.NCM = P.NCM AND T.CEST = P.CEST) GROUP BY COALESCE(T.CFOP, "
        "''), COALESCE(T.ICMS_CST, -1), COALESCE(P.ORIGEM, 0) ORDER BY 4 DESC"));
    for (q.First(); !q.Eof(); q.Next())
        combinacoes.push_back({q.FieldByName(QStringLiteral("CFOP")).AsString().trimmed(),
                               q.FieldByName(QStringLiteral("CSOSN")).AsInt64(),
                               q.FieldByName(QStringLiteral("ORIGEM")).AsInt64(),
                               q.FieldByName(QStringLiteral("QTD")).AsInt64()});
    int64_t semRegra = 0, semPar = 0;
    for (const TCombinacao& c : combinacoes) {
        const bool casa = RegraCasa(c.Cfop, c.Csosn);
        // The two totals overlap: a combination without CFOP adds to semPar and, as RegraCasa
        // refuses it, also to semRegra. With 10 products lacking a pair and 5 having a CFOP that
        // TRIB does not have, semPar is 10 and semRegra is 15.
        if (c.Cfop.isEmpty()) semPar += c.Qtd;
        if (!casa) semRegra += c.Qtd;
        Linha(QStringLiteral("    CFOP ") + E(c.Cfop.isEmpty() ? QStringLiteral("(sem regra)") : c.Cfop, 12) +
              QStringLiteral(" CSOSN ") + E(c.Csosn == -1 ? QStringLiteral("-") : QString::number(c.Csosn), 6) +
              QStringLiteral(" ORIGEM ") + QString::number(c.Origem) + QStringLiteral(" ..... ") + D(Inteiro(c.Qtd), 10) +
              QStringLiteral(" produto(s)   ") + (casa ? QStringLiteral("casa") : QStringLiteral(">> SEM REGRA")));
    }
    Linha(QString());
    if (semRegra > 0)
        Aviso(QStringLiteral("%1 produto(s) em combinação SEM regra no TRIB: todos caem na REVENDA (CFOP %2). Cadastre "
                             "a regra que faltar ANTES de migrar, se a tributação tiver de ser preservada.")
                  .arg(Inteiro(semRegra), CfopRevenda));
    if (semPar > 0)
        Aviso(QStringLiteral("%1 produto(s) não acham regra pelo par NCM+CEST: todos caem na REVENDA (CFOP %2).")
                  .arg(Inteiro(semPar), CfopRevenda));
    // This opens the same Query that q refers to, so q must not be read from here on; its rows are
    // already in combinacoes.
    TQuorQuery& o = AbreAntigoSQL(QStringLiteral(
        "SELECT COALESCE(ORIGEM, 0) ORIGEM, COUNT(*) QTD FROM PRODUTOS WHERE COALESCE(ORIGEM, 0) <> 0 GROUP BY "
        "COALESCE(ORIGEM, 0) ORDER BY 1"));
    if (o.IsEmpty()) {
        Ok(QStringLiteral("Nenhum produto com ORIGEM diferente de 0 (nacional) — nada a revisar por aqui."));
    } else {
        Aviso(QStringLiteral("Há produto com ORIGEM diferente de 0 (nacional). No sistema novo a origem vem da REGRA:"));
        for (o.First(); !o.Eof(); o.Next())
            Linha(QStringLiteral("      ORIGEM ") + o.FieldByName(QStringLiteral("ORIGEM")).AsString() +
                  QStringLiteral(" ..... ") + Inteiro(o.FieldByName(QStringLiteral("QTD")).AsInt64()) +
                  QStringLiteral(" produto(s)"));
    }
    Linha(QString());
}

void TMigracaoModel::SalvaRelatorio()
{
    if (!m_relatorio) return;
    try {
        const QString arquivo = ArquivoRelatorio();
        QSaveFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QByteArray texto;
            // Each report line becomes UTF-8 text ended by a line feed. The path line appended
            // afterwards reaches the caller's list but not the file written by this call.
            for (const QString& l : *m_relatorio) texto += l.toUtf8() + '\n';
            f.write(texto);
            f.commit();
        }
        m_relatorio->append(QString());
        m_relatorio->append(QStringLiteral("  Relatório salvo em: ") + arquivo);
    } catch (...) {
    }
}

// --- fase 3 -------------------------------------------------------------------

void TMigracaoModel::ResgataXMLs()
{
    Banner(QStringLiteral("FASE 3 - RESGATE DOS XMLs (só leitura: nada é gravado em banco nenhum)"));
    Linha(QStringLiteral("  Pasta ...........: ") + PastaXMLs());
    Linha(QStringLiteral("  Organização .....: <ano>/<mês>/ pela data de emissão (sem data, sai pela chave)."));
    Linha(QStringLiteral("  O que entra .....: documentos AUTORIZADOS (cStat 100 e 150) de NF-e/NFC-e, CT-e,"));
    Linha(QStringLiteral("                     CT-e OS e MDF-e. Cancelada, denegada, rejeitada, evento e carta"));
    Linha(QStringLiteral("                     de correção ficam de fora: a contabilidade já tem cópia delas."));
    Linha(QStringLiteral("  Roda SEMPRE .....: mesmo com o pré-voo reprovado — é resgate, não é migração."));
    Linha(QString());
    // The method reports and returns instead of throwing, so a caller can still go on to save the
    // report.
    if (!QFileInfo::exists(CaminhoAntigo())) {
        Falha(QStringLiteral("O banco restaurado \"") + CaminhoAntigo() +
              QStringLiteral("\" não está lá: não há de onde resgatar XML."));
        return;
    }
    AbreAntigo();
    // The date column differs between tables: DATA_EMISSAO in NF and DHEMI in the others. CTE and
    // CTEOS share the suffix -cte.xml, but the file name begins with the access key, which carries
    // the model, so the two do not clash.
    ResgataTabela(QStringLiteral("NF"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("-nfe.xml"),
                  QStringLiteral("NF-e/NFC-e"));
    ResgataTabela(QStringLiteral("CTE"), QStringLiteral("DHEMI"), QStringLiteral("-cte.xml"), QStringLiteral("CT-e"));
    ResgataTabela(QStringLiteral("CTEOS"), QStringLiteral("DHEMI"), QStringLiteral("-cte.xml"), QStringLiteral("CT-e OS"));
    ResgataTabela(QStringLiteral("MDF"), QStringLiteral("DHEMI"), QStringLiteral("-mdfe.xml"), QStringLiteral("MDF-e"));
    NumeracaoNF();
    Linha(QString());
    Linha(QStringLiteral("  Último número USADO no CT-e / CT-e OS, por modelo e série (lido da CHAVE):"));
    NumeracaoPorChave(QStringLiteral("CTE"), QStringLiteral("CT-e"));
    NumeracaoPorChave(QStringLiteral("CTEOS"), QStringLiteral("CT-e OS"));
    Linha(QString());
    Aviso(QStringLiteral("O CONTADOR DO CT-e é digitado na CONFIG (Nº do CT-e / Nº do CT-e OS)."));
    Linha(QStringLiteral("          Ponha o \"último nº com chave\" + 1 antes da primeira emissão: o CT-e 4.00 não"));
    Linha(QStringLiteral("          tem inutilização, então número repetido não tem como ser desfeito."));
    Linha(QString());
}

void TMigracaoModel::ResgataTabela(const QString& tabela, const QString& colunaData, const QString& sufixo,
                                   const QString& rotulo)
{
    // Unlike the migrated tables, a document table may be absent without causing a failure; the
    // other tables are still rescued.
    if (!TabelaExisteAntigo(tabela)) {
        Linha(QStringLiteral("    ") + E(rotulo, 12) + QStringLiteral(" tabela não existe no banco antigo — nada a resgatar."));
        return;
    }
    const int64_t total =
        InteiroAntigo(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela + QStringLiteral(" WHERE CSTAT IN (100, 150)"));
    if (total == 0) {
        Linha(QStringLiteral("    ") + E(rotulo, 12) + QStringLiteral(" nenhum documento autorizado (cStat 100/150)."));
        return;
    }
    struct TDoc {
        int64_t Id;
        QString Chave;
        TValorBanco Data;
    };
    std::vector<TDoc> docs;
    {
        // The list is read without the XML column, so it stays small even with many documents;
        // each XML is fetched later by its ID, through Query2.
        TQuorQuery& q = AbreAntigoSQL(QStringLiteral("SELECT ID, CHAVE, ") + colunaData + QStringLiteral(" DATA_DOC FROM ") +
                                      tabela + QStringLiteral(" WHERE CSTAT IN (100, 150) ORDER BY ") + colunaData +
                                      QStringLiteral(", ID"));
        for (q.First(); !q.Eof(); q.Next())
            docs.push_back({q.FieldByName(QStringLiteral("ID")).AsInt64(), q.FieldByName(QStringLiteral("CHAVE")).AsString(),
                            q.FieldByName(QStringLiteral("DATA_DOC")).Valor()});
    }
    int64_t gravados = 0, jaEstava = 0, semXml = 0, semChave = 0;
    const int n = int(docs.size());
    TQuorQuery& x = m_antigo->Query2;
    for (int i = 0; i < n; ++i) {
        const TDoc& d = docs[size_t(i)];
        const int pos = i + 1;
        // Progress is updated on the first, on each 25th and on the last document, so it is not
        // refreshed for each file. With 60 documents that means at 1, 25, 50 and 60.
        if (pos == 1 || pos % 25 == 0 || pos == n)
            Passo(int(total), pos, QStringLiteral("Resgatando %1: %2 de %3...").arg(rotulo, Inteiro(pos), Inteiro(total)));
        // The key is measured after LimpaDoc, and unless it has 44 characters no folder is even
        // asked for. An empty pasta, whether from the length or from PastaDoDoc, counts the
        // document as without key and the loop goes on.
        const QString chave = Tools->LimpaDoc(d.Chave);
        const QString pasta = chave.size() == 44 ? PastaDoDoc(d.Data, chave) : QString();
        if (pasta.isEmpty()) {
            ++semChave;
            continue;
        }
        const QString arquivo = pasta + chave + sufixo;
        // A file already there is kept, which makes the rescue repeatable: a second run only
        // writes what is missing. This relies on a file never being left half written under its
        // final name, which the QSaveFile below takes care of.
        if (QFileInfo::exists(arquivo)) {
            ++jaEstava;
            continue;
        }
        QByteArray xml;
        try {
            x.Close();
            x.SetSQL(QStringLiteral("SELECT XML FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
            x.ParamByName(QStringLiteral("ID")).SetInt64(d.Id);
            x.Open();
            if (!x.Eof() && !x.Fields(0).IsNull()) xml = x.Fields(0).AsBytes();
        } catch (const std::exception& e) {
            throw EQuor(Local(ClasseMigracao, QStringLiteral("ResgataTabela"), __LINE__) + QuebraMensagem +
                        QStringLiteral("Erro ao consultar o banco antigo: ") + x.SQL() + QuebraMensagem +
                        QStringLiteral("Erro: ") + TextoErro(e));
        }
        if (xml.trimmed().isEmpty()) {
            ++semXml;
            continue;
        }
        // QSaveFile writes to a temporary file and gives it the final name in commit. If the disk
        // fills up, no truncated XML stays under that name, where the next run would skip it as
        // already rescued. A write failure stops the whole phase, unlike a document without XML or
        // key.
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit())
            throw EQuor(Local(ClasseMigracao, QStringLiteral("ResgataTabela"), __LINE__) + QuebraMensagem +
                        QStringLiteral("Não foi possível gravar o XML \"") + arquivo + QStringLiteral("\"."));
        ++gravados;
    }
    // The four counters add up to the documents read, since each pass of the loop ends in exactly
    // one of them or throws. For 100 authorised, 90 written, 6 already there, 3 without XML and 1
    // without key close the line.
    Linha(QStringLiteral("    ") + E(rotulo, 12) + QLatin1Char(' ') + D(Inteiro(total), 8) + QStringLiteral(" autorizado(s) | ") +
          D(Inteiro(gravados), 8) + QStringLiteral(" gravado(s) | ") + D(Inteiro(jaEstava), 6) +
          QStringLiteral(" já estava(m) | ") + D(Inteiro(semXml), 6) + QStringLiteral(" sem XML | ") +
          D(Inteiro(semChave), 6) + QStringLiteral(" sem chave"));
    if (semXml > 0)
        Aviso(QStringLiteral("%1: %2 documento(s) autorizado(s) SEM o XML no banco antigo.").arg(rotulo, Inteiro(semXml)));
    if (semChave > 0)
        Aviso(QStringLiteral("%1: %2 documento(s) autorizado(s) sem chave de 44 dígitos — pulados.")
                  .arg(rotulo, Inteiro(semChave)));
}

// A pasta do documento dentro de XMLs_Antigo, criada com as mães. Vazio
// quando a chave não dá uma pasta (o documento conta como sem chave).
QString TMigracaoModel::PastaDoDoc(const TValorBanco& data, const QString& chave)
{
    // An absent date becomes an invalid QDate, which makes SubpastaDoDoc take year and month from
    // the key.
    const QString sub = SubpastaDoDoc(data.IsNull() ? QDate() : data.AsDate(), chave);
    if (sub.isEmpty()) return QString();
    const QString pasta = PastaXMLs() + sub;
    if (!QDir().mkpath(pasta))
        throw EQuor(Local(ClasseMigracao, QStringLiteral("PastaDoDoc"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Não foi possível criar a pasta \"") + pasta + QStringLiteral("\" para gravar os XMLs."));
    return pasta;
}

void TMigracaoModel::NumeracaoNF()
{
    Linha(QString());
    Linha(QStringLiteral("  Último número USADO no sistema antigo, por modelo e série (inclui as canceladas):"));
    try {
        // The CAST makes MAX compare numbers: as text, '9' would rank above '10'. Status 101 is
        // included besides the 100 and 150 of the rescue, because a cancelled note has also used
        // up its number. Blank numbers are filtered out, as they cannot be converted.
        TQuorQuery& q = AbreAntigoSQL(QStringLiteral(
            "SELECT N.\"MOD\" MODELO, N.SERIE, COUNT(*) QTD, MAX(CAST(TRIM(N.NNF) AS INTEGER)) ULTIMO FROM NF N WHERE "
            "N.CSTAT IN (100, 101, 150) AND COALESCE(TRIM(N.NNF), '') <> '' GROUP BY N.\"MOD\", N.SERIE ORDER BY 1, 2"));
        if (q.IsEmpty()) Linha(QStringLiteral("    (nenhuma nota autorizada no banco antigo)"));
        for (q.First(); !q.Eof(); q.Next())
            Linha(QStringLiteral("    Modelo ") + E(q.FieldByName(QStringLiteral("MODELO")).AsString().trimmed(), 4) +
                  QStringLiteral(" Série ") + E(q.FieldByName(QStringLiteral("SERIE")).AsString().trimmed(), 5) +
                  QStringLiteral(" último nº ") + E(q.FieldByName(QStringLiteral("ULTIMO")).AsString(), 9) +
                  QStringLiteral(" (") + Inteiro(q.FieldByName(QStringLiteral("QTD")).AsInt64()) + QStringLiteral(" nota(s))"));
    } catch (const std::exception& e) {
        // The list is an aid, so an NNF that is not a number, which makes the CAST fail, costs
        // just the list. The notices below are still written and the phase goes on.
        Aviso(QStringLiteral("Não foi possível levantar a numeração do sistema antigo: ") + TextoErro(e));
    }
    Linha(QString());
    Aviso(QStringLiteral("CONFIRA O CONTADOR DE NUMERAÇÃO antes da primeira emissão no sistema novo."));
    Linha(QStringLiteral("          Nota cancelada não é resgatada, então ela não entra na Fase 7 e não empurra o"));
    Linha(QStringLiteral("          contador. Se a última nota da série for cancelada, acerte o contador pela"));
    Linha(QStringLiteral("          lista acima — senão a próxima emissão repete o número."));
    Linha(QString());
}

void TMigracaoModel::NumeracaoPorChave(const QString& tabela, const QString& rotulo)
{
    try {
        if (!TabelaExisteAntigo(tabela)) {
            Linha(QStringLiteral("    ") + E(rotulo, 9) + QStringLiteral(" tabela não existe no banco antigo."));
            return;
        }
        struct TGrupo {
            QString Modelo, Serie;
            int64_t Docs = 0, Maior = 0, Autorizados = 0, MaiorAutorizado = 0;
        };
        std::vector<TGrupo> grupos;
        int64_t semChave = 0;
        // There is no status filter: documents that were not authorised are read as well, since
        // their keys show numbers already taken. The authorised ones are tracked apart in
        // MaiorAutorizado, so the report shows both.
        TQuorQuery& q = AbreAntigoSQL(QStringLiteral("SELECT CHAVE, CSTAT FROM ") + tabela);
        for (q.First(); !q.Eof(); q.Next()) {
            const QString chave = Tools->LimpaDoc(q.FieldByName(QStringLiteral("CHAVE")).AsString());
            if (chave.size() != 44) {
                ++semChave;
                continue;
            }
            // Positions counted from 0 in the 44-digit access key: model at 20 and 21, series from
            // 22 to 24, number from 25 to 33. A key with 57, 001 and 000000123 in these places
            // gives model 57, series 001 and number 123.
            const QString modelo = chave.mid(20, 2), serie = chave.mid(22, 3);
            bool ok = false;
            int64_t numero = chave.mid(25, 9).toLongLong(&ok);
            // Zero leaves the maxima unchanged, so a key whose number cannot be read still counts
            // as a document without disturbing the result.
            if (!ok) numero = 0;
            const int cstat = q.FieldByName(QStringLiteral("CSTAT")).AsInteger();
            auto it = std::find_if(grupos.begin(), grupos.end(),
                                   [&](const TGrupo& g) { return g.Modelo == modelo && g.Serie == serie; });
            if (it == grupos.end()) {
                // push_back may move the elements and invalidate the iterator, so it is taken
                // again from the new end. The counters of the new group start at 0 through the
                // initialisers of TGrupo.
                grupos.push_back({modelo, serie});
                it = grupos.end() - 1;
            }
            ++it->Docs;
            it->Maior = std::max(it->Maior, numero);
            if (cstat == 100 || cstat == 150) {
                ++it->Autorizados;
                it->MaiorAutorizado = std::max(it->MaiorAutorizado, numero);
            }
        }
        if (grupos.empty()) {
            Linha(QStringLiteral("    ") + E(rotulo, 9) + QStringLiteral(" nenhum documento com chave de 44 dígitos."));
            return;
        }
        for (const TGrupo& g : grupos)
            Linha(QStringLiteral("    ") + E(rotulo, 9) + QStringLiteral(" Modelo ") + E(g.Modelo, 3) +
                  QStringLiteral(" Série ") + E(g.Serie, 4) + QStringLiteral(" último nº com chave ") +
                  E(QString::number(g.Maior), 9) + QStringLiteral(" | último autorizado ") +
                  E(QString::number(g.MaiorAutorizado), 9) + QStringLiteral(" (") + Inteiro(g.Docs) +
                  QStringLiteral(" doc., ") + Inteiro(g.Autorizados) + QStringLiteral(" autorizado(s))"));
        if (semChave > 0)
            Linha(QStringLiteral("    ") + E(rotulo, 9) + QLatin1Char(' ') + Inteiro(semChave) +
                  QStringLiteral(" documento(s) sem chave de 44 dígitos — fora da conta."));
    } catch (const std::exception& e) {
        Aviso(QStringLiteral("Não foi possível levantar a numeração de %1: %2").arg(rotulo, TextoErro(e)));
    }
}

// --- fase 4 -------------------------------------------------------------------

int TMigracaoModel::IdRevenda()
{
    // With several rules for the CFOP the lowest ID is taken, so repeated runs choose the same
    // one. PreVoo fails when there is none, and Bombeia counts on that check having passed.
    return int(InteiroDestino(QStringLiteral("SELECT MIN(ID) ID FROM TRIB WHERE CFOP = :CFOP"),
                              {{QStringLiteral("CFOP"), TValorBanco::DeTexto(CfopRevenda)}}));
}

void TMigracaoModel::ExecutaDestino(const QString& sql)
{
    // A query of its own leaves Destino().Query alone, while the shared connection keeps the
    // command in the transaction that Bombeia commits or rolls back.
    TQuorQuery q(Destino().Conexao);
    q.SetSQL(sql);
    q.ExecSQL();
}

void TMigracaoModel::Bombeia()
{
    Banner(QStringLiteral("FASE 4 - BOMBA DAS 13 TABELAS (a partir daqui GRAVA no destino)"));
    Linha(QStringLiteral("  Tudo numa transação só: qualquer erro desfaz a migração inteira."));
    Linha(QStringLiteral("  Os IDs originais são preservados — é isso que faz venda, parcela e pagamento"));
    Linha(QStringLiteral("  continuarem apontando uns para os outros sem nenhuma tabela de-para."));
    Linha(QString());
    AbreAntigo();
    // Checked before anything is deleted. The copies below write the literal 1 into ID_USUARIO, so
    // without this user the migrated movement would point to nobody.
    if (InteiroDestino(QStringLiteral("SELECT COUNT(*) QTD FROM USUARIOS WHERE ID = 1")) == 0)
        throw EQuor(Local(ClasseMigracao, QStringLiteral("Bombeia"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Não existe o usuário de ID 1 no banco de destino.") + QuebraMensagem +
                    QStringLiteral("Todo movimento migrado é atribuído a ele — cadastre-o antes de migrar."));
    const QString revenda = QString::number(IdRevenda());
    TQuorDB& destino = Destino();
    try {
        // Nada do que foi lido antes fica na transação da cópia.
        if (destino.Conexao.InTransaction()) destino.Conexao.Commit();
        // From here to the commit at the end of the copies no step may commit, or the rollback
        // below could no longer bring back the deleted rows.
        LimpaDestino();
        Linha(QStringLiteral("  Copiando (na ordem das FKs):"));
        const QStringList nenhuma;
        // Copies one table with its filter, ordered by ID, then calls the hook if there is one.
        // The call is inside the try, so an exception from the hook takes the same rollback path
        // as a real error. The aliases in extra name destination columns; excluidas takes those
        // names out of the common columns, where they would otherwise appear a second time in the
        // INSERT.
        auto copia = [&](const QString& tabela, const QString& extra, const QStringList& excluidas) {
            CopiaTabela(tabela, extra, FiltroTabela(tabela), QStringLiteral("ID"), excluidas);
            if (GanchoBomba()) GanchoBomba()(tabela);
        };
        copia(QStringLiteral("VENDEDORES"), QString(), nenhuma);
        copia(QStringLiteral("CLIENTES"), QString(), nenhuma);
        copia(QStringLiteral("FORNECEDORES"), QString(), nenhuma);
        copia(QStringLiteral("PRODUTOS_GRUPOS"), QString(), nenhuma);
        // The subselects run in the old database. A product whose group does not exist gets the
        // lowest group ID, and the supplier works the same way: if the old groups are 3 and 7 and
        // the product says 9, it goes in with 3. ID_TRIB starts as the resale rule for all
        // products.
        copia(QStringLiteral("PRODUTOS"),
              QStringLiteral(", ") + revenda + QStringLiteral(" ID_TRIB") +
                  QStringLiteral(", COALESCE((SELECT G.ID FROM PRODUTOS_GRUPOS G WHERE G.ID = PRODUTOS.ID_GRUPO), "
                                 "(SELECT MIN(G2.ID) FROM PRODUTOS_GRUPOS G2)) ID_GRUPO") +
                  QStringLiteral(", COALESCE((SELECT F.ID FROM FORNECEDORES F WHERE F.ID = PRODUTOS.ID_FORNECEDOR), "
                                 "(SELECT MIN(F2.ID) FROM FORNECEDORES F2)) ID_FORNECEDOR"),
              {QStringLiteral("ID_GRUPO"), QStringLiteral("ID_FORNECEDOR")});
        // Runs after the products are in, because it updates the rows just inserted, and before
        // the commit, so the rule assignment is undone with the rest if something fails.
        ApontaTrib();
        // PDV takes the value of the old NCAIXA column. ID_USUARIO is excluded from the common
        // columns so that the constant 1 is its single source.
        copia(QStringLiteral("ABERTURAS_CAIXAS"), QStringLiteral(", NCAIXA PDV, 1 ID_USUARIO"), {QStringLiteral("ID_USUARIO")});
        // A sale of an unknown customer is not refused: it goes to customer 1. The instalments
        // below apply the same rule to their own ID_CLIENTE, and SaldoPorCliente explains the
        // difference this causes in the balances.
        copia(QStringLiteral("VENDAS"),
              QStringLiteral(", 1 ID_USUARIO, COALESCE((SELECT C.ID FROM CLIENTES C WHERE C.ID = VENDAS.ID_CLIENTE), 1) "
                             "ID_CLIENTE"),
              {QStringLiteral("ID_USUARIO"), QStringLiteral("ID_CLIENTE")});
        // The item takes the seller of its sale. The fallback to the lowest seller ID serves a
        // sale whose ID_VENDEDOR is NULL, as the filter already ensures that the sale exists.
        copia(QStringLiteral("VENDA_ITENS"),
              QStringLiteral(", COALESCE((SELECT V3.ID_VENDEDOR FROM VENDAS V3 WHERE V3.ID = VENDA_ITENS.ID_VENDA), "
                             "(SELECT MIN(D.ID) FROM VENDEDORES D)) ID_VENDEDOR"),
              nenhuma);
        copia(QStringLiteral("PARCELAS"),
              QStringLiteral(", 1 ID_USUARIO, COALESCE((SELECT C.ID FROM CLIENTES C WHERE C.ID = PARCELAS.ID_CLIENTE), "
                             "1) ID_CLIENTE"),
              {QStringLiteral("ID_USUARIO"), QStringLiteral("ID_CLIENTE")});
        // Zero or less in ID_BANDEIRA and ID_PARCELA becomes NULL. VendasResultado depends on
        // this: it recognises a loose payment by ID_PARCELA IS NULL, so a 0 left there would take
        // the payment out of that sum.
        copia(QStringLiteral("PAGAMENTOS"),
              QStringLiteral(", 1 ID_USUARIO, CASE WHEN ID_BANDEIRA > 0 THEN ID_BANDEIRA ELSE NULL END ID_BANDEIRA, "
                             "CASE WHEN ID_PARCELA > 0 THEN ID_PARCELA ELSE NULL END ID_PARCELA"),
              {QStringLiteral("ID_USUARIO"), QStringLiteral("ID_BANDEIRA"), QStringLiteral("ID_PARCELA")});
        copia(QStringLiteral("DESPESA_GRUPOS"), QString(), nenhuma);
        copia(QStringLiteral("DESPESAS"),
              QStringLiteral(", 1 ID_USUARIO, COALESCE((SELECT G.ID FROM DESPESA_GRUPOS G WHERE G.ID = "
                             "DESPESAS.ID_GRUPO), (SELECT MIN(G2.ID) FROM DESPESA_GRUPOS G2)) ID_GRUPO"),
              {QStringLiteral("ID_USUARIO"), QStringLiteral("ID_GRUPO")});
        copia(QStringLiteral("CONTAS_PAGAR"), QString(), nenhuma);
        destino.Conexao.Commit();
    } catch (...) {
        // The rollback has its own try so that a failure in it does not replace the original
        // exception, which the throw at the end passes on to the caller. The query is closed
        // first, as it may still hold an open result.
        try {
            destino.Query.Close();
            destino.Conexao.Rollback();
        } catch (...) {
        }
        Linha(QString());
        Falha(QStringLiteral("A bomba FALHOU e TUDO foi desfeito: o destino está exatamente como estava."));
        throw;
    }
    // Set before ReiniciaNumeracao, which commits on its own and can still throw: at that point
    // the data is final, even if the numbering is not.
    m_confirmado = true;
    Linha(QString());
    Ok(QStringLiteral("Dados gravados e confirmados (commit)."));
    Linha(QString());
    ReiniciaNumeracao();
}

void TMigracaoModel::LimpaDestino()
{
    Linha(QStringLiteral("  Apagando o que existe no destino (ordem inversa das FKs):"));
    // These two tables are not in the list of migrated ones: they are emptied and the copy puts
    // nothing back. They go first, ahead of the tables of the list.
    ExecutaDestino(QStringLiteral("DELETE FROM CAIXA_ITENS"));
    ExecutaDestino(QStringLiteral("DELETE FROM SANGRIAS"));
    const QStringList& t = TabelasMigradas();
    // Going backwards, children are deleted before parents: CONTAS_PAGAR at index 12 is first and
    // VENDEDORES at 0 is last, while pos runs from 0 to 12 for the progress.
    for (int i = int(t.size()) - 1, pos = 0; i >= 0; --i, ++pos) {
        Passo(13, pos, QStringLiteral("Limpando ") + t[i] + QStringLiteral("..."));
        ExecutaDestino(QStringLiteral("DELETE FROM ") + t[i]);
    }
    Ok(QStringLiteral("Destino limpo — ainda SEM commit: nada é definitivo até o fim da bomba."));
    Linha(QString());
}

int TMigracaoModel::CopiaTabela(const QString& tabela, const QString& extra, const QString& filtro,
                                const QString& ordem, const QStringList& excluidas)
{
    // The column list is decided at run time: what both catalogues have, minus excluidas, in the
    // destination's order. Columns known to one side alone stay out unless extra supplies them.
    const QStringList o = ListaColunas(tabela, true);
    const QStringList n = ListaColunas(tabela, false);
    QStringList comuns;
    for (const QString& c : n)
        if (ContemSemCaixa(o, c) && !ContemSemCaixa(excluidas, c)) comuns << c;
    if (comuns.isEmpty() && extra.isEmpty()) {
        Aviso(tabela + QStringLiteral(": nenhuma coluna em comum — nada a copiar."));
        return 0;
    }
    const QString where = filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro;
    // Three quantities matter: origem is the whole table, elegiveis what passes the filter,
    // gravados what was inserted. The refused ones are origem minus gravados; 1000 rows with 990
    // eligible and written give 10 refused.
    const int64_t origem = ContaAntigo(tabela);
    const int64_t elegiveis = InteiroAntigo(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela + where);
    if (elegiveis == 0) {
        Linha(QStringLiteral("    ") + E(tabela, 18) + QLatin1Char(' ') + D(Inteiro(origem), 10) +
              QStringLiteral(" na origem | ") + D(Inteiro(0), 10) + QStringLiteral(" gravado(s)"));
        return 0;
    }
    QString colunas = comuns.join(QStringLiteral(", "));
    QString extraSql = extra;
    // extra starts with a comma because it normally follows other columns. With no common column
    // the comma and the blank are cut, otherwise the statement would begin with "SELECT , ".
    if (colunas.isEmpty() && extraSql.startsWith(QLatin1String(", "))) extraSql = extraSql.mid(2);
    TQuorQuery& q = AbreAntigoSQL(QStringLiteral("SELECT ") + colunas + extraSql + QStringLiteral(" FROM ") + tabela + where +
                                  (ordem.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + ordem));
    // The INSERT takes its columns from the result of the SELECT, aliases included, so fields and
    // parameters keep the same order. A result with the fields ID and PDV gives the columns (ID,
    // PDV) and the values :P0 and :P1.
    const QStringList campos = q.FieldNames();
    QStringList parametros;
    for (int i = 0; i < campos.size(); ++i) parametros << QStringLiteral(":P") + QString::number(i);
    TQuorQuery ins(Destino().Conexao);
    ins.SetSQL(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + campos.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + parametros.join(QStringLiteral(", ")) + QStringLiteral(")"));
    int gravados = 0;
    const int total = q.RecordCount();
    for (const auto& linha : q.Linhas()) {
        for (int i = 0; i < campos.size(); ++i) {
            TParametro& p = ins.ParamByName(QStringLiteral("P") + QString::number(i));
            // ins is reused for all rows, so a NULL has to be set explicitly; otherwise the
            // parameter could keep what the previous row put there.
            if (linha[size_t(i)].IsNull())
                p.Clear();
            else
                p.SetValor(linha[size_t(i)]);
        }
        ins.ExecSQL();
        ++gravados;
        if (gravados == 1 || gravados % 50 == 0 || gravados == total)
            Passo(int(elegiveis), gravados,
                  QStringLiteral("Copiando %1: %2 de %3...").arg(tabela, Inteiro(gravados), Inteiro(elegiveis)));
    }
    Linha(QStringLiteral("    ") + E(tabela, 18) + QLatin1Char(' ') + D(Inteiro(origem), 10) + QStringLiteral(" na origem | ") +
          D(Inteiro(gravados), 10) + QStringLiteral(" gravado(s) | ") + D(Inteiro(origem - gravados), 10) +
          QStringLiteral(" recusado(s)"));
    if (origem > gravados)
        Aviso(QStringLiteral("%1: %2 registro(s) ficaram de fora — apontavam para algo que não existe.")
                  .arg(tabela, Inteiro(origem - gravados)));
    return gravados;
}

void TMigracaoModel::ApontaTrib()
{
    Linha(QString());
    Linha(QStringLiteral("  Apontando cada produto para a sua regra fiscal (CFOP + CSOSN):"));
    struct TRegra {
        int64_t Id;
        QString Cfop;
        int64_t Cst;
    };
    std::vector<TRegra> regras;
    {
        TQuorQuery& q = AbreDestinoSQL(QStringLiteral("SELECT ID, CFOP, ICMS_CST FROM TRIB ORDER BY ID"));
        for (q.First(); !q.Eof(); q.Next()) {
            const QString cfop = q.FieldByName(QStringLiteral("CFOP")).AsString().trimmed();
            const int64_t id = q.FieldByName(QStringLiteral("ID")).AsInt64();
            bool ok = false;
            const int64_t cst = q.FieldByName(QStringLiteral("ICMS_CST")).AsString().trimmed().toLongLong(&ok);
            // A rule without CFOP, without a positive ID or with a CST that is not a number is
            // skipped. "102" becomes 102 and can be compared with the old column; an empty text
            // fails the conversion. Products that just such a rule could serve stay on resale.
            if (cfop.isEmpty() || id <= 0 || !ok) continue;
            regras.push_back({id, cfop, cst});
        }
    }
    int64_t soma = 0;
    // The loop goes rule by rule in ID order. If two rules have the same CFOP and CST, both select
    // the same products and the later UPDATE prevails, so the higher ID stays.
    for (const TRegra& r : regras) {
        QStringList ids;
        TQuorQuery& q = AbreAntigoSQL(
            QStringLiteral("SELECT P.ID FROM PRODUTOS P LEFT JOIN PRODUTOS_TRIB T ON (T.NCM = P.NCM AND T.CEST = "
                           "P.CEST) WHERE COALESCE(T.CFOP, '') = :CFOP AND COALESCE(T.ICMS_CST, -1) = :CST ORDER BY P.ID"),
            {{QStringLiteral("CFOP"), TValorBanco::DeTexto(r.Cfop)}, {QStringLiteral("CST"), TValorBanco::DeInteiro(r.Cst)}});
        for (q.First(); !q.Eof(); q.Next()) ids << QString::number(q.Fields(0).AsInt64());
        if (ids.isEmpty()) continue;
        // The IDs go in blocks of 500 because Firebird limits how many values an IN list may have.
        // 1200 products give three commands, with 500, 500 and 200 IDs.
        for (qsizetype i = 0; i < ids.size(); i += 500)
            ExecutaDestino(QStringLiteral("UPDATE PRODUTOS SET ID_TRIB = ") + QString::number(r.Id) +
                           QStringLiteral(" WHERE ID IN (") + ids.mid(i, 500).join(QStringLiteral(", ")) +
                           QStringLiteral(")"));
        soma += ids.size();
        Linha(QStringLiteral("    CFOP ") + E(r.Cfop, 6) + QStringLiteral(" CSOSN ") + E(QString::number(r.Cst), 6) +
              QStringLiteral(" -> regra ") + E(QString::number(r.Id), 4) + QLatin1Char(' ') +
              D(Inteiro(ids.size()), 10) + QStringLiteral(" produto(s)"));
    }
    Linha(QString());
    Linha(QStringLiteral("    %1 produto(s) casaram com uma regra; o restante ficou na REVENDA (CFOP %2).")
              .arg(Inteiro(soma), CfopRevenda));
    Linha(QStringLiteral("    A lista de combinações do pré-voo é a lista de trabalho da revisão com a contabilidade."));
    Linha(QString());
}

void TMigracaoModel::ReiniciaNumeracao()
{
    Linha(QStringLiteral("  Reiniciando a numeração automática:"));
    TQuorDB& destino = Destino();
    // Na Firebird 3 o próximo valor de uma identidade reiniciada com n é n + 1;
    // da 4 em diante é o próprio n.
    QString versao;
    {
        TQuorQuery& q = AbreDestinoSQL(
            QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') ENGINE FROM RDB$DATABASE"));
        versao = q.Eof() ? QString() : q.Fields(0).AsString();
    }
    // The major version is the text before the first dot: "5.0" gives 5 and somaUm is false. An
    // empty or unreadable version converts to 0 and is treated like Firebird 3.
    const bool somaUm = versao.section(QLatin1Char('.'), 0, 0).toInt() < 4;
    for (const QString& t : TabelasMigradas()) {
        // The copied rows brought their own IDs, so the identity counter has to be moved past them
        // or new rows would collide. With a highest ID of 120 the next is 121: the command says
        // 120 on Firebird 3 and 121 from 4 on. An empty table gives 0 and starts at 1.
        const int64_t maior = InteiroDestino(QStringLiteral("SELECT COALESCE(MAX(ID), 0) ID FROM ") + t);
        const int64_t proximo = maior + 1;
        // Closing the query and committing ends the read before the ALTER TABLE, which could
        // otherwise find the table in use. Each table is committed by itself, so a failure halfway
        // leaves the earlier ones already restarted; the copied data is not affected.
        destino.Query.Close();
        destino.Conexao.Commit();
        destino.Conexao.ExecuteDirect(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ID RESTART WITH ") +
                                      QString::number(somaUm ? maior : proximo));
        destino.Conexao.Commit();
        Linha(QStringLiteral("    ") + E(t, 18) + QStringLiteral(" próximo ID = ") + QString::number(proximo));
    }
    Linha(QString());
}

// --- fase 5 -------------------------------------------------------------------

void TMigracaoModel::PosProcessa()
{
    Banner(QStringLiteral("FASE 5 - PÓS-PROCESSAMENTO (o PAGA e o tipo de cada venda)"));
    Linha(QStringLiteral("  O sistema antigo não tem a coluna PAGA e o tipo da venda dele era digitado no"));
    Linha(QStringLiteral("  fechamento. Aqui os dois são recalculados do próprio banco, venda a venda, pela"));
    Linha(QStringLiteral("  mesma rotina do dia a dia (reanalisa): sem itens ou conta que não fecha ->"));
    Linha(QStringLiteral("  IRREGULAR; marcador SEM PAGAMENTO -> CONSIGNADA; senão A VISTA ou PARCELADA."));
    Linha(QString());
    std::vector<int> ids;
    {
        // The IDs are collected and the transaction closed before the first reanalysis. Without
        // the commit, this read transaction would stay open during the whole loop, while the
        // reanalyses confirm their work on other connections.
        TQuorQuery& q = AbreDestinoSQL(QStringLiteral("SELECT ID FROM VENDAS ORDER BY ID"));
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
        Destino().Conexao.Commit();
    }
    if (ids.empty()) {
        Ok(QStringLiteral("Nenhuma venda migrada — nada a reanalisar."));
        Linha(QString());
        return;
    }
    int feitas = 0, falhas = 0;
    const int total = int(ids.size());
    for (int i = 0; i < total; ++i) {
        const int pos = i + 1;
        if (pos == 1 || pos % 25 == 0 || pos == total)
            Passo(total, pos, QStringLiteral("Reanalisando vendas: %1 de %2...").arg(Inteiro(pos), Inteiro(total)));
        try {
            // A fresh model serves each sale. A false result and an exception both count as a
            // failure, but just the exception leaves a line with the sale's ID. Neither stops the
            // loop, so one bad sale does not hold back the others.
            if (NovoVendaModel()->reanalisa(ids[size_t(i)]))
                ++feitas;
            else
                ++falhas;
        } catch (const std::exception& e) {
            ++falhas;
            Aviso(QStringLiteral("Venda ") + QString::number(ids[size_t(i)]) + QStringLiteral(": ") + TextoErro(e));
        }
    }
    Linha(QStringLiteral("    ") + E(QStringLiteral("VENDAS"), 18) + QLatin1Char(' ') + D(Inteiro(feitas), 10) +
          QStringLiteral(" venda(s) reanalisada(s)"));
    Linha(QString());
    if (falhas > 0)
        Aviso(QStringLiteral("%1 venda(s) NÃO puderam ser reanalisadas — ficaram com o tipo do sistema antigo.")
                  .arg(Inteiro(falhas)));
    else
        Ok(QStringLiteral("Toda venda migrada teve o PAGA e o tipo recalculados."));
    Linha(QString());
}

// --- fases 6 e 7 --------------------------------------------------------------

void TMigracaoModel::Conferencia()
{
    Banner(QStringLiteral("FASE 6 - CONFERÊNCIA (origem x destino)"));
    Linha(QStringLiteral("  Nada é gravado nesta fase: é leitura nos dois bancos, lado a lado. Onde os dois"));
    Linha(QStringLiteral("  números batem, a migração está provada; onde não batem, o motivo está logo abaixo."));
    Linha(QString());
    AbreAntigo();
    // Lê o que as reanálises confirmaram em outras conexões.
    if (Destino().Conexao.InTransaction()) Destino().Conexao.Commit();
    Passo(6, 0, QStringLiteral("Conferindo as contagens..."));
    ContagemPorTabela();
    Passo(6, 1, QStringLiteral("Conferindo os valores..."));
    ConfereValores();
    Passo(6, 2, QStringLiteral("Conferindo o saldo devedor por cliente..."));
    SaldoPorCliente();
    Passo(6, 3, QStringLiteral("Levantando as vendas irregulares..."));
    VendasResultado();
    Passo(6, 4, QStringLiteral("Levantando os produtos a revisar..."));
    ProdutosARevisar();
    Passo(6, 5, QStringLiteral("Levantando as linhas recusadas..."));
    Linha(QStringLiteral("--- LINHAS RECUSADAS PELA BOMBA (e o motivo) ---"));
    Linha(QString());
    // The filters that kept rows out of the copy are negated here, so this list is worked out
    // again from the old database and does not depend on anything saved during Bombeia.
    for (const TRecusa& r : Recusas) LinhasRecusadas(QString::fromUtf8(r.Tabela), QString::fromUtf8(r.Motivo));
    Linha(QString());
    Passo(6, 6, QStringLiteral("Conferência concluída."));

    Banner(QStringLiteral("FASE 7 - O QUE FALTA, E É NA MÃO"));
    // Each item has up to four lines; nullptr fills the unused places and the inner loop skips it.
    const char* const itens[][4] = {
        {"  1. IMPORTAR OS XMLs pelo botão de importação da NF, da pasta XMLs_Antigo/.",
         "     Importe pelo menos a ÚLTIMA nota de cada modelo e série: é a importação que",
         "     empurra o contador CFG_NF_NUMERO_55/_65. Parando antes, a próxima emissão",
         "     repete um número já usado."},
        {"  2. CONFERIR O CONTADOR contra a lista de numeração da Fase 3 — nota cancelada não",
         "     é resgatada e não empurra contador nenhum.", nullptr, nullptr},
        {"  3. REVISAR COM A CONTABILIDADE os produtos listados na Fase 6, e cadastrar as",
         "     regras TRIB que faltarem.", nullptr, nullptr},
        {"  4. CONFERIR o saldo devedor por cliente com o cliente, antes de ele começar a",
         "     receber pelo sistema novo.", nullptr, nullptr},
    };
    for (int i = 0; i < 4; ++i) {
        for (const char* l : itens[i])
            if (l) Linha(QString::fromUtf8(l));
        // Index 1 is the second item, the counter check. The CT-e text belongs to it, so moving
        // the items in the array means changing this test.
        if (i == 1) {
            Linha(QStringLiteral("     No CT-e e no CT-e OS o contador é o da CONFIG (Nº do CT-e / Nº do CT-e OS):"));
            Linha(QStringLiteral("     ponha o \"último nº com chave\" da Fase 3 + 1. Errar aí repete numeração já"));
            Linha(QStringLiteral("     autorizada, e o CT-e 4.00 NÃO tem inutilização para declarar o engano."));
        }
        Linha(QString());
    }
}

void TMigracaoModel::ContagemPorTabela()
{
    Linha(QStringLiteral("--- CONTAGEM POR TABELA (origem x destino) ---"));
    Linha(QString());
    Linha(QStringLiteral("    ") + E(QStringLiteral("TABELA"), 18) + QLatin1Char(' ') + D(QStringLiteral("ANTIGO"), 12) +
          QLatin1Char(' ') + D(QStringLiteral("NOVO"), 12) + QLatin1Char(' ') + D(QStringLiteral("DIFERENÇA"), 12));
    int diferentes = 0;
    for (const QString& t : TabelasMigradas()) {
        // The old count is of the whole table, without the filter, so refused rows show up as a
        // difference: 1000 against 990 prints 10 and the mark. Here a positive number means fewer
        // rows in the new database.
        const int64_t a = ContaAntigo(t), b = ContaNovo(t);
        if (a != b) ++diferentes;
        Linha(QStringLiteral("    ") + E(t, 18) + QLatin1Char(' ') + D(Inteiro(a), 12) + QLatin1Char(' ') + D(Inteiro(b), 12) +
              QLatin1Char(' ') + D(Inteiro(a - b), 12) + QStringLiteral("   ") +
              (a != b ? QStringLiteral("<< CONFIRA") : QString()));
    }
    Linha(QString());
    if (diferentes > 0)
        Aviso(QStringLiteral("%1 tabela(s) com contagem diferente — o motivo está no bloco das linhas recusadas.")
                  .arg(diferentes));
    else
        Ok(QStringLiteral("As 13 tabelas têm exatamente a mesma quantidade de registros nos dois bancos."));
    Linha(QString());
}

void TMigracaoModel::ConfereValores()
{
    Linha(QStringLiteral("--- OS VALORES (a mesma consulta rodada nos dois bancos) ---"));
    Linha(QString());
    for (const TConsultaValor& c : ConsultasValor) ComparaValor(QString::fromUtf8(c.Rotulo), QString::fromUtf8(c.Sql));
    Linha(QString());
}

void TMigracaoModel::ComparaValor(const QString& rotulo, const QString& sql)
{
    // The difference is new minus old, the opposite direction of ContagemPorTabela: 1500 in the
    // old database and 1450 in the new one give -50, so a minus sign means that the new side has
    // less.
    TQuorQuery& qa = AbreAntigoSQL(sql);
    const Currency a = qa.Eof() ? Currency() : qa.Fields(0).AsCurrency();
    TQuorQuery& qb = AbreDestinoSQL(sql);
    const Currency b = qb.Eof() ? Currency() : qb.Fields(0).AsCurrency();
    const QString marca =
        a == b ? QStringLiteral("confere") : QStringLiteral("<< DIFERENÇA de ") + FormataValorMigracao(b - a);
    Linha(QStringLiteral("    ") + E(rotulo, 34) + QStringLiteral(" antigo ") + D(FormataValorMigracao(a), 16) +
          QStringLiteral(" | novo ") + D(FormataValorMigracao(b), 16) + QStringLiteral("   ") + marca);
    if (a != b) Aviso(rotulo + QStringLiteral(": os dois bancos não fecham — confira antes de entregar ao cliente."));
}

void TMigracaoModel::SaldoPorCliente()
{
    Linha(QStringLiteral("--- SALDO DEVEDOR POR CLIENTE (parcelas em aberto, origem x destino) ---"));
    Linha(QString());
    std::map<int64_t, Currency> antigo, novo;
    {
        TQuorQuery& q = AbreAntigoSQL(QString::fromUtf8(SqlSaldoCliente));
        for (q.First(); !q.Eof(); q.Next()) antigo[q.Fields(0).AsInt64()] = q.Fields(1).AsCurrency();
    }
    {
        TQuorQuery& q = AbreDestinoSQL(QString::fromUtf8(SqlSaldoCliente));
        for (q.First(); !q.Eof(); q.Next()) novo[q.Fields(0).AsInt64()] = q.Fields(1).AsCurrency();
    }
    // The union of both key sets makes a customer appear even when the debt exists on one side
    // alone, where the other side counts as zero. The set also keeps the lines in ID order.
    std::set<int64_t> chaves;
    for (const auto& [id, v] : antigo) chaves.insert(id);
    for (const auto& [id, v] : novo) chaves.insert(id);
    if (chaves.empty()) {
        Ok(QStringLiteral("Nenhuma parcela em aberto nos dois bancos — não há saldo devedor a conferir."));
        Linha(QString());
        return;
    }
    Linha(QStringLiteral("    ") + E(QStringLiteral("CLIENTE"), 8) + QLatin1Char(' ') + D(QStringLiteral("ANTIGO"), 16) +
          QLatin1Char(' ') + D(QStringLiteral("NOVO"), 16) + QStringLiteral("   ") + E(QString(), 14) + QLatin1Char(' ') +
          QStringLiteral("RAZÃO SOCIAL"));
    Currency totalA, totalB;
    int diferentes = 0;
    for (int64_t id : chaves) {
        // count comes before [] because reading a missing key with [] would insert it into the
        // map.
        const Currency a = antigo.count(id) ? antigo[id] : Currency();
        const Currency b = novo.count(id) ? novo[id] : Currency();
        totalA += a;
        totalB += b;
        TQuorQuery& r = AbreDestinoSQL(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = :ID"),
                                       {{QStringLiteral("ID"), TValorBanco::DeInteiro(id)}});
        const QString nome =
            r.Eof() ? QStringLiteral("(não existe no banco de destino)") : r.Fields(0).AsString().trimmed();
        if (a != b) ++diferentes;
        Linha(QStringLiteral("    ") + E(QString::number(id), 8) + QLatin1Char(' ') + D(FormataValorMigracao(a), 16) +
              QLatin1Char(' ') + D(FormataValorMigracao(b), 16) + QStringLiteral("   ") +
              E(a != b ? QStringLiteral("<< DIFERENÇA") : QString(), 14) + QLatin1Char(' ') + nome);
    }
    Linha(QString());
    Linha(QStringLiteral("    ") + E(QStringLiteral("TOTAL"), 8) + QLatin1Char(' ') + D(FormataValorMigracao(totalA), 16) +
          QLatin1Char(' ') + D(FormataValorMigracao(totalB), 16));
    Linha(QString());
    // Total and lines are judged apart. If a debt of 80 moved from unknown customer 57 to customer
    // 1, two lines differ by 80 in opposite directions while the totals agree; that gives an OK
    // for the total and a warning for 2 customers.
    if (totalA != totalB)
        Aviso(QStringLiteral("O saldo devedor total NÃO confere: diferença de %1.").arg(FormataValorMigracao(totalB - totalA)));
    else
        Ok(QStringLiteral("O saldo devedor total confere: %1.").arg(FormataValorMigracao(totalB)));
    if (diferentes > 0)
        Aviso(QStringLiteral("%1 cliente(s) com saldo diferente. Parcela de cliente inexistente no antigo foi para o "
                             "cliente 1 — nesse caso o total fecha e as duas linhas se compensam.")
                  .arg(diferentes));
    Linha(QString());
}

void TMigracaoModel::VendasResultado()
{
    Linha(QStringLiteral("--- COMO AS VENDAS FICARAM (depois da Fase 5) ---"));
    Linha(QString());
    {
        TQuorQuery& q = AbreDestinoSQL(QStringLiteral(
            "SELECT V.ID_TIPO_VENDA, COALESCE(T.DESCR, '(tipo sem cadastro)') DESCR, COUNT(*) QTD FROM VENDAS V LEFT "
            "JOIN TIPOS_VENDA T ON (T.ID = V.ID_TIPO_VENDA) GROUP BY V.ID_TIPO_VENDA, T.DESCR ORDER BY 1"));
        for (q.First(); !q.Eof(); q.Next())
            Linha(QStringLiteral("    Tipo ") + E(q.Fields(0).AsString(), 4) + QLatin1Char(' ') +
                  D(Inteiro(q.FieldByName(QStringLiteral("QTD")).AsInt64()), 10) + QStringLiteral(" venda(s)   ") +
                  q.FieldByName(QStringLiteral("DESCR")).AsString());
    }
    Linha(QString());
    Linha(QStringLiteral("    Vendas com PAGA = SIM: ") +
          Inteiro(InteiroDestino(QStringLiteral("SELECT COUNT(*) QTD FROM VENDAS WHERE PAGA = TRUE"))) +
          QStringLiteral("  (a coluna não existe no sistema antigo: nasceu na Fase 5)"));
    Linha(QString());
    Linha(QStringLiteral("--- VENDAS QUE SAÍRAM IRREGULARES (tipo 4: a conta não fecha) ---"));
    Linha(QStringLiteral("  No sistema antigo já vinham ") +
          Inteiro(InteiroAntigo(QStringLiteral("SELECT COUNT(*) QTD FROM VENDAS WHERE ID_TIPO_VENDA = 4"))) +
          QStringLiteral(" venda(s) com o tipo 4 (lá chamava-se ALTERADA)."));
    Linha(QStringLiteral("  DIFERENÇA = itens - parcelas - pagamentos avulsos. Zero com itens zerados = venda"));
    Linha(QStringLiteral("  sem item nenhum: no sistema antigo ela existia, aqui ela é anormal."));
    Linha(QString());
    // Loose payments are the active ones without an instalment. Those tied to an instalment are
    // left out, because the instalment's value already covers them. With items of 100, instalments
    // of 60 and loose payments of 30, the DIFERENÇA column shows 10.
    TQuorQuery& q = AbreDestinoSQL(QStringLiteral(
        "SELECT V.ID, V.DATA, V.ID_CLIENTE, COALESCE(C.RAZAO, '') RAZAO, COALESCE((SELECT SUM(I.TOTAL) FROM VENDA_ITENS "
        "I WHERE I.ID_VENDA = V.ID), 0) ITENS, COALESCE((SELECT SUM(PC.VALOR) FROM PARCELAS PC WHERE PC.ID_VENDA = V.ID "
        "AND PC.ATIVO = TRUE), 0) PARCELADO, COALESCE((SELECT SUM(P.VALOR) FROM PAGAMENTOS P WHERE P.ID_VENDA = V.ID "
        "AND P.ATIVO = TRUE AND P.ID_PARCELA IS NULL), 0) AVULSO FROM VENDAS V LEFT JOIN CLIENTES C ON (C.ID = "
        "V.ID_CLIENTE) WHERE V.ID_TIPO_VENDA = 4 ORDER BY V.ID"));
    if (q.IsEmpty()) {
        Ok(QStringLiteral("Nenhuma venda irregular: em TODA venda migrada a conta fecha."));
    } else {
        auto linha = [](const QString& a, const QString& b, const QString& c, const QString& d, const QString& e,
                        const QString& f, const QString& g) {
            return QStringLiteral("    ") + E(a, 8) + QLatin1Char(' ') + E(b, 11) + QLatin1Char(' ') + D(c, 14) +
                   QLatin1Char(' ') + D(d, 14) + QLatin1Char(' ') + D(e, 14) + QLatin1Char(' ') + D(f, 14) +
                   QStringLiteral("  ") + g;
        };
        Linha(linha(QStringLiteral("VENDA"), QStringLiteral("DATA"), QStringLiteral("ITENS"), QStringLiteral("PARCELAS"),
                    QStringLiteral("AVULSOS"), QStringLiteral("DIFERENÇA"), QStringLiteral("CLIENTE")));
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency itens = q.FieldByName(QStringLiteral("ITENS")).AsCurrency();
            const Currency parcelado = q.FieldByName(QStringLiteral("PARCELADO")).AsCurrency();
            const Currency avulso = q.FieldByName(QStringLiteral("AVULSO")).AsCurrency();
            const TCampo data = q.FieldByName(QStringLiteral("DATA"));
            Linha(linha(q.FieldByName(QStringLiteral("ID")).AsString(),
                        data.IsNull() ? QStringLiteral("-") : data.AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                        FormataValorMigracao(itens), FormataValorMigracao(parcelado), FormataValorMigracao(avulso),
                        FormataValorMigracao(itens - parcelado - avulso),
                        q.FieldByName(QStringLiteral("RAZAO")).AsString().trimmed()));
        }
        Linha(QString());
        Aviso(QStringLiteral("%1 venda(s) irregular(es) no total.").arg(Inteiro(q.RecordCount())));
    }
    Linha(QString());
}

void TMigracaoModel::ProdutosARevisar()
{
    Linha(QStringLiteral("--- PRODUTOS QUE FICARAM NA REVENDA (lista de trabalho da contabilidade) ---"));
    Linha(QStringLiteral("  O CFOP e o CSOSN saem do PRODUTOS_TRIB antigo, pelo par NCM + CEST. Não existindo"));
    Linha(QStringLiteral("  regra equivalente no TRIB, o produto entra com a regra de REVENDA (CFOP 5102)."));
    Linha(QStringLiteral("  Cadastrada a regra que falta, basta trocar o ID_TRIB destes produtos."));
    struct TProduto {
        QString Cfop;
        int64_t Csosn;
        QString Id, CProd, Ncm, Cest, XProd;
    };
    std::vector<TProduto> produtos;
    {
        // The sort by CFOP and CSOSN keeps the products of a pair together, which the group
        // headings below depend on. Products without an old fiscal row have an empty CFOP and come
        // first.
        TQuorQuery& q = AbreAntigoSQL(QStringLiteral(
            "SELECT COALESCE(T.CFOP, '') CFOP, COALESCE(T.ICMS_CST, -1) CSOSN, P.ID, P.CPROD, P.NCM, P.CEST, P.XPROD "
            "FROM PRODUTOS P LEFT JOIN PRODUTOS_TRIB T ON (T.NCM = P.NCM AND T.CEST = P.CEST) ORDER BY 1, 2, P.ID"));
        for (q.First(); !q.Eof(); q.Next())
            produtos.push_back({q.FieldByName(QStringLiteral("CFOP")).AsString().trimmed(),
                                q.FieldByName(QStringLiteral("CSOSN")).AsInt64(), q.FieldByName(QStringLiteral("ID")).AsString(),
                                q.FieldByName(QStringLiteral("CPROD")).AsString().trimmed(),
                                q.FieldByName(QStringLiteral("NCM")).AsString(), q.FieldByName(QStringLiteral("CEST")).AsString(),
                                q.FieldByName(QStringLiteral("XPROD")).AsString()});
    }
    auto linha = [](const QString& a, const QString& b, const QString& c, const QString& d, const QString& e) {
        return QStringLiteral("       ") + E(a, 8) + QLatin1Char(' ') + E(b, 16) + QLatin1Char(' ') + E(c, 10) +
               QLatin1Char(' ') + E(d, 8) + QLatin1Char(' ') + e;
    };
    // RegraCasa is asked once per pair and the answer is kept here, since many products can share
    // a pair. 5000 products in 12 pairs cost 12 lookups.
    QMap<QPair<QString, int64_t>, bool> casa;
    std::optional<QPair<QString, int64_t>> parAtual;
    int64_t listados = 0;
    for (const TProduto& p : produtos) {
        const QPair<QString, int64_t> par(p.Cfop, p.Csosn);
        if (!casa.contains(par)) casa.insert(par, RegraCasa(p.Cfop, p.Csosn));
        if (casa.value(par)) continue;
        // parAtual starts without a value, so the first listed product opens a heading whatever
        // its pair is, even the empty CFOP with -1.
        if (!parAtual || *parAtual != par) {
            parAtual = par;
            Linha(QString());
            if (!p.Cfop.isEmpty())
                Linha(QStringLiteral("    >> CFOP %1 + CSOSN %2: não existe regra equivalente no TRIB deste sistema.")
                          .arg(p.Cfop)
                          .arg(p.Csosn));
            else
                Linha(QStringLiteral("    >> SEM REGRA no PRODUTOS_TRIB antigo (o par NCM + CEST não casou com nada):"));
            Linha(linha(QStringLiteral("ID"), QStringLiteral("CÓDIGO"), QStringLiteral("NCM"), QStringLiteral("CEST"),
                        QStringLiteral("DESCRIÇÃO")));
        }
        Linha(linha(p.Id, p.CProd, p.Ncm, p.Cest, p.XProd));
        ++listados;
    }
    Linha(QString());
    if (listados > 0)
        Aviso(QStringLiteral("%1 produto(s) na REVENDA por falta de regra equivalente — a lista acima é a lista de "
                             "trabalho.")
                  .arg(Inteiro(listados)));
    else
        Ok(QStringLiteral("Nenhum produto ficou no fallback: todos casaram com uma regra do TRIB."));
    Linha(QString());
    Linha(QStringLiteral("--- PRODUTOS COM ORIGEM DIFERENTE DE 0 (nacional) ---"));
    Linha(QStringLiteral("  No sistema antigo a ORIGEM era coluna do produto; aqui ela vive DENTRO da regra"));
    Linha(QStringLiteral("  (TRIB.ICMS_ORIGEM). Estes produtos, portanto, MUDARAM de origem ao migrar."));
    Linha(QString());
    // A NULL origin counts as 0 and is not listed. This list is independent of the one above: a
    // product without a rule and with another origin appears in both.
    TQuorQuery& o = AbreAntigoSQL(QStringLiteral("SELECT ID, CPROD, NCM, COALESCE(ORIGEM, 0) ORIGEM, XPROD FROM "
                                                 "PRODUTOS WHERE COALESCE(ORIGEM, 0) <> 0 ORDER BY 4, ID"));
    if (o.IsEmpty()) {
        Ok(QStringLiteral("Nenhum produto com ORIGEM diferente de 0 — nada a revisar por aqui."));
        Linha(QString());
        return;
    }
    Linha(linha(QStringLiteral("ID"), QStringLiteral("CÓDIGO"), QStringLiteral("NCM"), QStringLiteral("ORIGEM"),
                QStringLiteral("DESCRIÇÃO")));
    for (o.First(); !o.Eof(); o.Next())
        Linha(linha(o.FieldByName(QStringLiteral("ID")).AsString(), o.FieldByName(QStringLiteral("CPROD")).AsString().trimmed(),
                    o.FieldByName(QStringLiteral("NCM")).AsString(), o.FieldByName(QStringLiteral("ORIGEM")).AsString(),
                    o.FieldByName(QStringLiteral("XPROD")).AsString()));
    Linha(QString());
    Aviso(QStringLiteral("%1 produto(s) com ORIGEM diferente de 0 — todos passaram a seguir a origem da regra.")
              .arg(Inteiro(o.RecordCount())));
    Linha(QString());
}

void TMigracaoModel::LinhasRecusadas(const QString& tabela, const QString& motivo)
{
    const QString filtro = FiltroTabela(tabela);
    if (filtro.isEmpty()) return;
    TQuorQuery& q = AbreAntigoSQL(QStringLiteral("SELECT ID FROM ") + tabela + QStringLiteral(" WHERE NOT (") + filtro +
                                  QStringLiteral(") ORDER BY ID"));
    const int n = q.RecordCount();
    if (n == 0) {
        Linha(QStringLiteral("    ") + E(tabela, 18) + QStringLiteral(" nenhuma linha recusada."));
        return;
    }
    QStringList ids;
    // At most 40 IDs are printed and the rest is given as a number: with 55 refused rows come 40
    // IDs and then "... (+15)". n comes from RecordCount and not from ids, which stops growing at
    // 40.
    for (q.First(); !q.Eof() && ids.size() < 40; q.Next()) ids << q.Fields(0).AsString();
    QString lista = ids.join(QStringLiteral(", "));
    if (n > 40) lista += QStringLiteral(", ... (+") + QString::number(n - 40) + QStringLiteral(")");
    Aviso(QStringLiteral("%1: %2 linha(s) do sistema antigo NÃO migraram — %3").arg(tabela, Inteiro(n), motivo));
    Linha(QStringLiteral("      IDs no sistema antigo: ") + lista);
}

} // namespace

std::shared_ptr<IMigracaoModel> NovoMigracaoModel()
{
    return std::make_shared<TMigracaoModel>();
}

void DefineGanchoBomba(TGanchoBomba gancho)
{
    // Replaces the hook for the whole process, not for one model. Passing an empty hook takes it
    // away, and the copies then run without the extra call.
    GanchoBomba() = std::move(gancho);
}

QString FormataValorMigracao(Currency valor)
{
    return valor.ParaTextoBR();
}

QStringList QuebraListaColunas(const QString& rotulo, const QStringList& nomes)
{
    const QString inicio = QStringLiteral("      ") + rotulo;
    if (nomes.isEmpty()) return {inicio + QStringLiteral("(nenhuma)")};
    QStringList linhas;
    QString naLinha; // nomes já postos na linha atual, unidos por ", "
    QString prefixo = inicio;
    for (const QString& nome : nomes) {
        // The limit of 86 counts the names and separators, not the label in front; the 2 is for
        // the ", " still to be added. With 80 characters on the line, a name of 4 gives 86 and
        // fits, while one of 5 gives 87 and opens a new line. A name longer than 86 stays whole on
        // its own line.
        if (!naLinha.isEmpty() && naLinha.size() + nome.size() + 2 > 86) {
            linhas << prefixo + naLinha;
            // The following lines start with as many blanks as the first line's label takes, so
            // the names stay aligned below the first ones.
            prefixo = QString(inicio.size(), QLatin1Char(' '));
            naLinha.clear();
        }
        naLinha += (naLinha.isEmpty() ? QString() : QStringLiteral(", ")) + nome;
    }
    // The last line is still pending here. It has at least one name, because an empty list
    // returned earlier.
    linhas << prefixo + naLinha;
    return linhas;
}

QString SubpastaDoDoc(const QDate& data, const QString& chave)
{
    QString ano, mes;
    if (data.isValid()) {
        ano = data.toString(QStringLiteral("yyyy"));
        mes = data.toString(QStringLiteral("MM"));
    } else {
        if (chave.size() != 44) return QString();
        // Positions 2 to 5 of the access key hold year and month with two digits each: a key
        // starting with 352403 gives 2024/03/. The length test comes first, because mid on a short
        // key would return less text.
        ano = QStringLiteral("20") + chave.mid(2, 2);
        mes = chave.mid(4, 2);
    }
    // Só algarismos: a pasta nunca sai de XMLs_Antigo, venha o que vier do
    // banco antigo.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // The key is checked in full even when the date gave the folder, because ResgataTabela uses it
    // as the file name.
    if (chave.size() != 44 || !digitos.match(chave).hasMatch() || !digitos.match(ano).hasMatch() ||
        !digitos.match(mes).hasMatch())
        return QString();
    return ano + QLatin1Char('/') + mes + QLatin1Char('/');
}
