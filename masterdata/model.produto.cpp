/*
 * Searches, loads, saves and adjusts the rows of PRODUTOS, and decodes the barcodes printed by
 * scales. The Definir methods store operation, order, filter, search text and product in the
 * model; the lists, ExisteValor and salvar read that state later, so it has to be set before they
 * are called. Model methods that use the database open their own connection, while
 * ProdutosCompletos and ProdutoPorCodigo run on the one they are given. Product objects are put
 * together in MontaProdutoCompleto, which also records the loaded stock that Altera needs to write
 * a difference instead of an absolute number. The list window and the label queue are shared by
 * all models and replaced through the functions at the end.
 */
#include "masterdata/model.produto.h"
#include "masterdata/dbo.trib_colunas.h"

#include "data/QuorConfigPapel.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "masterdata/model.etiqueta.h"
#include "masterdata/model.limites_valores.h"
#include "masterdata/model.produto_codigo.h"
#include "masterdata/model.produto_listas.h"
#include "masterdata/thread.produto_get.h"

#include <QStandardItemModel>

#include <map>

namespace {

const QString ClasseProdutoModel = QStringLiteral("TProdutoModel");

// Used for both ways a save can collide: the VERSAO no longer matches in Altera, or the database
// reports a lock conflict that salvar catches.
const QString MsgConflito = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                            QuebraMensagem + QStringLiteral("Recarregue o cadastro e salve novamente.");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    // Without Tools the notice is dropped, and the caller still learns of the refusal from the
    // return value.
    if (Tools) Tools->Aviso(Local(ClasseProdutoModel, metodo, linha), mensagem);
}

// Configurações da empresa que o modelo usa (sem o objeto de configuração,
// os valores iniciais das chaves).
struct TConfigProduto {
    // With these initial values the 13 digits split into 1 of prefix, 4 of product code, 2 that
    // are not read, 5 of value and the check digit.
    QString BalancaPrefixo = QStringLiteral("2");
    int BalancaDigitos = 4;
    int BalancaValor = 5;
    // 0 turns decoding off, 2 means the value is a weight, and another number means it is a price.
    int BalancaConteudo = 1;
    bool EtiquetaAuto = false;
};

TConfigProduto LeConfigProduto()
{
    // Nothing is kept between calls: the settings are asked for again at each scale code and each
    // insert.
    TConfigProduto c;
    if (const std::shared_ptr<IConfigEstoque> config = PapelDoConfig<IConfigEstoque>()) {
        c.BalancaPrefixo = config->GetBalancaPrefixo();
        c.BalancaDigitos = config->GetBalancaDigitos();
        c.BalancaValor = config->GetBalancaValor();
        c.BalancaConteudo = config->GetBalancaConteudo();
        c.EtiquetaAuto = config->GetEtiquetaAuto();
    }
    return c;
}

// Quociente a / b com 4 casas, metade para longe do zero (b != 0).
Currency DivideArredondando(Currency a, Currency b)
{
    // The numerator is scaled once more so that the quotient keeps 4 decimals, and 128 bits hold
    // that larger number. For 5.00 / 3.00 it is 50000 × 10000 / 30000, which gives 16666 with
    // remainder 20000; twice the remainder reaches the divisor, so the result is 16667, or 1.6667.
    const __int128 num = __int128(a.Bruto()) * Currency::Escala;
    const __int128 den = b.Bruto();
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 absR = r < 0 ? -r : r;
    const __int128 absD = den < 0 ? -den : den;
    // The direction comes from the signs of num and den and not from q, because q may be 0. For
    // -0.0001 / 2 the quotient is 0 with remainder -10000, and the half is rounded to -0.0001.
    if (absR * 2 >= absD) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return Currency::DeBruto(int64_t(q));
}

QString FormataDinheiro(Currency v, int casas)
{
    return v.ParaTextoBR(casas);
}

QString TextoAuditoria(Currency custo, Currency venda, Currency estoque)
{
    // The text before and the text after a change are both built here, so the two sides of an
    // audit entry can be compared piece by piece. Stock keeps 4 decimals because quantities may be
    // fractions.
    return QStringLiteral("Custo R$ ") + FormataDinheiro(custo, 2) + QStringLiteral(" | Venda R$ ") +
           FormataDinheiro(venda, 2) + QStringLiteral(" | Estoque ") + FormataDinheiro(estoque, 4);
}

// Valor de uma célula do conjunto em memória.
QVariant Celula(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const int c = ColunaDadosProduto(dados, campo);
    // A column that is not in the set gives an invalid QVariant, which the callers turn into 0,
    // false or an empty text.
    if (c < 0) return {};
    return dados.data(dados.index(linha, c), Qt::EditRole);
}

Currency CelulaCurrency(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const QVariant v = Celula(dados, linha, campo);
    // A cell that already holds a Currency is used as it is, with no trip through text. An empty
    // cell, or a text that is not a number, counts as zero.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    if (!v.isValid() || v.isNull()) return Currency();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

// Ligação com a janela principal e fila de etiquetas (ver o cabeçalho).
std::shared_ptr<IJanelaListaProdutos>& JanelaListaProdutos()
{
    // Created on first use and returned by reference, so DefineJanelaListaProdutos can replace it
    // through the same function. It is null until then, and ProdutoGetTerminado tests for that.
    static std::shared_ptr<IJanelaListaProdutos> janela;
    return janela;
}

TFilaEtiquetaProduto& FilaEtiqueta()
{
    // Empty until DefineFilaEtiquetaProduto sets it; salvar then falls back to FilaEtiquetaPadrao.
    static TFilaEtiquetaProduto fila;
    return fila;
}

// Fila padrão: o modelo de etiquetas (o código que já está na fila soma as
// etiquetas). O produto já foi gravado: uma falha aqui vai para o log e não
// chega a quem salvou.
void FilaEtiquetaPadrao(const std::shared_ptr<IProduto>& p)
{
    try {
        NovoEtiquetaModel()->adicionaProduto(p);
    } catch (const std::exception& e) {
        // Writing the log needs a connection too and may fail for the same reason as the label, so
        // that second failure is swallowed as well.
        try {
            TQuorDB db;
            db.GravaLog(ClasseProdutoModel + QStringLiteral(".adicionaProduto"), TextoErro(e));
        } catch (...) {
        }
    } catch (...) {
    }
}

// Produto com grupo, fornecedor e regra fiscal, pelo ID.
const QString SqlProdutoCompleto = QStringLiteral(
        "SELECT P.ID_GRUPO, P.ID_FORNECEDOR, P.ID_TRIB, P.CPROD, P.CBARRA, P.CBARRATRIB, P.CEAN, P.VALOR_PROMO, "
        "P.CEANTRIB, P.XPROD, P.NCM, P.INFADPROD, P.CEST, P.UCOM, P.UTRIB, P.ATIVO, P.QTRIB, P.CUSTO, P.LUCRO, "
        "P.VENDA, P.ESTOQUE, P.MINIMO, P.BALANCA, P.DATA_CADASTRO, P.HORA_CADASTRO, P.DATA_ALTERACAO, "
        "P.HORA_ALTERACAO, P.CATALOG, P.CATALOG_INI, P.CATALOG_FIM, P.VERSAO, G.DESCR AS GRUPO_DESCR, "
        "F.INDIEDEST, F.CNPJ, F.CPF, F.IE, F.RAZAO, F.FANTASIA, F.LOGRADOURO, F.NUMERO, F.BAIRRO, F.COMPLEMENTO, "
        "F.COD_MUNIC, F.MUNICIPIO, F.UF, F.CEP, F.TEL1, F.TEL2, F.EMAIL, F.OBS AS FORN_OBS, F.ATIVO AS "
        "FORN_ATIVO, T.DESCR AS TRIB_DESCR, T.CFOP, T.ICMS_ORIGEM, T.ICMS_CST, T.ICMS_PORCENT, T.ICMS_MVA, "
        "T.ICMS_RED_BC, T.ICMS_ADREM_RET, T.ICMS_ST_PORCENT, T.FCP_PORCENT, T.FCP_ST_PORCENT, T.IPI_CST, "
        "T.IPI_CENQ, T.IPI_PORCENT, T.PIS_CST, T.PIS_PORCENT, T.COFINS_CST, T.COFINS_PORCENT, T.IBSCBS_CST, "
        "T.CCLASSTRIB, T.IBS_PORCENT, T.IBS_MUN_PORCENT, T.IBS_PREDALIQ, T.CBS_PREDALIQ, T.CBS_PORCENT, "
        "T.IS_CST, T.CCLASSTRIB_IS, T.IS_PORCENT, T.COMB_CPRODANP, T.COMB_PMIXGN, T.COMB_CODIF, T.COMB_QTEMP, "
        "T.COMB_UFCONS, T.COMB_PGLP, T.COMB_PGNN, T.COMB_PGNI, T.COMB_VPART, T.CIDE_PORCENT FROM PRODUTOS P "
        "LEFT JOIN PRODUTOS_GRUPOS G ON G.ID = P.ID_GRUPO LEFT JOIN FORNECEDORES F ON F.ID = P.ID_FORNECEDOR "
        "LEFT JOIN TRIB T ON T.ID = P.ID_TRIB WHERE P.ID = :ID");

// Produtos por lote numa consulta só: o mesmo texto para qualquer número
// de produtos até ele (as vagas que sobram repetem o primeiro ID), preparado
// uma vez só.
constexpr int ProdutosPorConsulta = 16;

const QString& SqlProdutosCompletos()
{
    // Built on the first call and kept, so later calls get the same text.
    static const QString sql = [] {
        QString texto = SqlProdutoCompleto;
        // The batch query is derived by replacing two exact pieces of SqlProdutoCompleto. If
        // either piece is reworded there, replace finds nothing and says nothing, so both places
        // must change together. P.ID is added because a batch returns several rows and the reader
        // must know which product each one is.
        texto.replace(QStringLiteral("SELECT P.ID_GRUPO,"), QStringLiteral("SELECT P.ID, P.ID_GRUPO,"));
        QStringList vagas;
        // The names run from ID0 to ID15 and must match those that ProdutosCompletos fills in.
        for (int i = 0; i < ProdutosPorConsulta; ++i) vagas << QStringLiteral(":ID%1").arg(i);
        texto.replace(QStringLiteral("WHERE P.ID = :ID"),
                      QStringLiteral("WHERE P.ID IN (") + vagas.join(QStringLiteral(", ")) + QLatin1Char(')'));
        return texto;
    }();
    return sql;
}

// Monta o produto da linha atual de q (a consulta de SqlProdutoCompleto);
// sem linha, um produto vazio com o ID.
std::shared_ptr<IProduto> MontaProdutoCompleto(TQuorQuery& q, bool temLinha, int id)
{
    // Sem linha, cada campo vale o vazio do seu tipo.
    auto campo = [&](const char* nome) -> TValorBanco {
        // With no row the query is not touched at all, so this also works when q stands past its
        // end or is closed.
        return temLinha ? q.FieldByName(QString::fromLatin1(nome)).Valor() : TValorBanco();
    };
    auto texto = [&](const char* nome) { return campo(nome).AsString(); };
    auto inteiro = [&](const char* nome) { return campo(nome).AsInteger(); };
    auto curto = [&](const char* nome) { return int16_t(campo(nome).AsInteger()); };
    auto valor = [&](const char* nome) { return campo(nome).AsCurrency(); };
    auto logico = [&](const char* nome) { return campo(nome).AsBoolean(); };
    auto data = [&](const char* nome) { return campo(nome).AsDate(); };
    auto hora = [&](const char* nome) { return campo(nome).AsTime(); };

    // New objects on each call: two products never share a group, supplier or tax rule, so
    // changing one does not change another.
    std::shared_ptr<IProduto> p = NovoProduto();
    std::shared_ptr<IProdutoGrupo> g = NovoProdutoGrupo();
    std::shared_ptr<IFornecedor> f = NovoFornecedor();
    std::shared_ptr<ITrib> t = NovoTrib();

    // The ID comes from the parameter, not from the row, so a product that was not found still
    // says which one was asked for.
    p->SetID(id);
    p->SetCPROD(texto("CPROD"));
    p->SetCBARRA(texto("CBARRA"));
    p->SetCBARRATRIB(texto("CBARRATRIB"));
    p->SetCEAN(texto("CEAN"));
    p->SetVALOR_PROMO(valor("VALOR_PROMO"));
    p->SetCEANTRIB(texto("CEANTRIB"));
    p->SetXPROD(texto("XPROD"));
    p->SetNCM(texto("NCM"));
    p->SetINFADPROD(texto("INFADPROD"));
    p->SetCEST(texto("CEST"));
    p->SetUCOM(texto("UCOM"));
    p->SetUTRIB(texto("UTRIB"));
    p->SetATIVO(logico("ATIVO"));
    p->SetQTRIB(valor("QTRIB"));
    p->SetCUSTO(valor("CUSTO"));
    p->SetLUCRO(valor("LUCRO"));
    p->SetVENDA(valor("VENDA"));
    p->SetESTOQUE(valor("ESTOQUE"));
    p->SetMINIMO(valor("MINIMO"));
    p->SetBALANCA(logico("BALANCA"));
    p->SetDATA_CADASTRO(data("DATA_CADASTRO"));
    p->SetHORA_CADASTRO(hora("HORA_CADASTRO"));
    p->SetDATA_ALTERACAO(data("DATA_ALTERACAO"));
    p->SetHORA_ALTERACAO(hora("HORA_ALTERACAO"));
    p->SetCATALOG(logico("CATALOG"));
    p->SetCATALOG_INI(data("CATALOG_INI"));
    p->SetCATALOG_FIM(data("CATALOG_FIM"));
    p->SetVERSAO(inteiro("VERSAO"));
    // Marks the product as loaded from the database. Altera then writes only the difference from
    // this number; a product without the mark has its stock written as an absolute value.
    if (temLinha) p->SetEstoqueCarregado(valor("ESTOQUE"));

    // The three IDs are read from the product's own columns, so they survive even when the LEFT
    // JOIN finds no group, supplier or rule and the other fields come out empty.
    g->SetID(inteiro("ID_GRUPO"));
    // DESCR exists in both the group and the tax rule, and ATIVO in both the product and the
    // supplier, so the query renames them. Reading the plain name here would fetch another table's
    // value.
    g->SetDESCR(texto("GRUPO_DESCR"));

    f->SetID(inteiro("ID_FORNECEDOR"));
    f->SetINDIEDEST(curto("INDIEDEST"));
    f->SetCNPJ(texto("CNPJ"));
    f->SetCPF(texto("CPF"));
    f->SetIE(texto("IE"));
    f->SetRAZAO(texto("RAZAO"));
    f->SetFANTASIA(texto("FANTASIA"));
    f->SetLOGRADOURO(texto("LOGRADOURO"));
    f->SetNUMERO(texto("NUMERO"));
    f->SetBAIRRO(texto("BAIRRO"));
    f->SetCOMPLEMENTO(texto("COMPLEMENTO"));
    f->SetCOD_MUNIC(inteiro("COD_MUNIC"));
    f->SetMUNICIPIO(texto("MUNICIPIO"));
    f->SetUF(texto("UF"));
    f->SetCEP(inteiro("CEP"));
    f->SetTEL1(texto("TEL1"));
    f->SetTEL2(texto("TEL2"));
    f->SetEMAIL(texto("EMAIL"));
    f->SetOBS(texto("FORN_OBS"));
    f->SetATIVO(logico("FORN_ATIVO"));

    t->SetID(inteiro("ID_TRIB"));
    t->SetDESCR(texto("TRIB_DESCR"));
    PreencheTrib(*t, {texto, curto, valor});

    p->SetGrupo(g);
    p->SetFornecedor(f);
    p->SetTrib(t);
    return p;
}

// Roda a consulta de SqlProdutoCompleto (já posta em q; o preparo fica para o
// próximo ID) e monta o produto; sem linha, um produto vazio com o ID.
std::shared_ptr<IProduto> LeProdutoCompleto(TQuorQuery& q, int id)
{
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    // Right after Open, Eof means that no row has this ID. The product must be built before Close,
    // since its fields are read from the current row.
    std::shared_ptr<IProduto> p = MontaProdutoCompleto(q, !q.Eof(), id);
    q.Close();
    return p;
}

// Holds the choices made through the Definir methods, which stay in force from one call to the
// next. It has to live in a shared_ptr, because getEmSegundoPlano calls shared_from_this to stay
// alive while its thread runs.
class TProdutoModel final : public IProdutoModel, public std::enable_shared_from_this<TProdutoModel> {
public:
    TListaCombo CarregaComboBoxGrupo(bool todos) override;
    void getEmSegundoPlano(QStandardItemModel* dados, const QStringList& colunas) override;
    void getBusca(QStandardItemModel& dados, const QStringList& colunas, int limite) override;
    void getPorCodigo(const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo) override;
    bool DecodificaBalanca(const QString& codigo, const QString& prefixo, int digitosCodigo, int digitosValor,
                           int conteudo, QString& codigoProduto, Currency& valor) override;
    int getPorCodigoBalanca(const QString& codigo, std::shared_ptr<IProduto>& produto, Currency& quantidade) override;

    IProdutoModel& DefinirOperacao(int operacao) override { FOperacao = operacao; return *this; }
    IProdutoModel& DefinirOrdem(int ordem) override;
    IProdutoModel& DefinirDirecao(int direcao) override { FDirecao = direcao; return *this; }
    IProdutoModel& DefinirFiltroEstoque(int filtro) override;
    IProdutoModel& DefinirBusca(const QString& busca) override;

    bool ExisteValor(const QString& coluna, const QString& valor, int id) override;
    void GeraCPROD(const QString& codigoDigitado, int id, QString& codigo) override;
    IProdutoModel& DefinirProduto(std::shared_ptr<IProduto> produto) override
    {
        FProduto = std::move(produto);
        return *this;
    }
    bool salvar(int& id) override;
    bool salvar() override
    {
        // The new ID is dropped; whoever needs it calls the other overload.
        int id = 0;
        return salvar(id);
    }
    int TotalRegistros() override;
    void find(int id, std::shared_ptr<IProduto>& produto) override;
    void findTodos(const std::vector<int>& ids, std::vector<std::shared_ptr<IProduto>>& produtos) override;
    bool AjustaEstoque(int id, Currency delta) override;
    int UltimaTribPorNCMCest(const QString& ncm, const QString& cest, int id) override;
    bool cadastraRapido(const QString& codigo, const QString& descricao, const QString& ncm, const QString& cest,
                        const QString& unidade, Currency venda, int idTrib, int& id) override;

    void getListaCompras(QStandardItemModel& dados, int idFornecedor) override
    {
        ProdutoListas::getListaCompras(dados, idFornecedor);
    }
    void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest) override
    {
        ProdutoListas::getPorNCMCest(dados, ncm, cest);
    }
    void getPorTrib(QStandardItemModel& dados, int idTrib) override { ProdutoListas::getPorTrib(dados, idTrib); }
    int AtribuiTrib(const QStringList& ids, int idTrib) override { return ProdutoListas::AtribuiTrib(ids, idTrib); }
    bool GerarArquivoBalanca(QString& arquivo, int& quantidade) override
    {
        return ProdutoListas::GerarArquivoBalanca(arquivo, quantidade);
    }

private:
    void ProdutoGetTerminado(TProdutoGetThread* thread);
    void PreencheParametros(TQuorQuery& q) const;
    bool Altera(TTransacao& transacao, int& id);

    // 1 inserts, 2 alters, 3 deactivates and 4 reactivates. With the initial 0 salvar refuses to
    // write. ExisteValor and GeraCPROD pass it on to the duplicate check, so it matters before the
    // save too.
    int FOperacao = 0;
    // Goes into the SQL text as a column name, so it takes its value only from the fixed list in
    // DefinirOrdem.
    QString FOrdem = QStringLiteral("XPROD");
    // In getBusca 0 sorts ascending and another number descending.
    int FDirecao = 0;
    QString FBusca;
    // A ready piece of SQL that begins with AND, to be placed after a WHERE that already has a
    // condition. Empty means no stock filter.
    QString FFiltroEstoque;
    // Has two roles: it is the product that salvar writes, and for the lists its group, and in the
    // background list its ATIVO, serve as filters.
    std::shared_ptr<IProduto> FProduto;
};

IProdutoModel& TProdutoModel::DefinirOrdem(int ordem)
{
    // Column names cannot be bound as parameters, so a number picks one from this list. A number
    // outside 1 to 7 keeps the order already chosen.
    switch (ordem) {
    case 1: FOrdem = QStringLiteral("XPROD"); break;
    case 2: FOrdem = QStringLiteral("CPROD"); break;
    case 3: FOrdem = QStringLiteral("ID_GRUPO"); break;
    case 4: FOrdem = QStringLiteral("NCM"); break;
    case 5: FOrdem = QStringLiteral("ESTOQUE"); break;
    case 6: FOrdem = QStringLiteral("DATA_CADASTRO"); break;
    case 7: FOrdem = QStringLiteral("DATA_ALTERACAO"); break;
    default: break;
    }
    return *this;
}

IProdutoModel& TProdutoModel::DefinirFiltroEstoque(int filtro)
{
    // A number outside 1 to 4 leaves the current filter in place.
    switch (filtro) {
    case 1: FFiltroEstoque = QStringLiteral("AND ESTOQUE < 0"); break;
    case 2: FFiltroEstoque = QStringLiteral("AND ESTOQUE = 0"); break;
    case 3: FFiltroEstoque = QStringLiteral("AND ESTOQUE > 0"); break;
    // Products with no minimum set are left out: with MINIMO 0 and ESTOQUE -2 the product appears
    // under filter 1 but not here.
    case 4: FFiltroEstoque = QStringLiteral("AND MINIMO > 0 AND ESTOQUE < MINIMO"); break;
    default: break;
    }
    return *this;
}

IProdutoModel& TProdutoModel::DefinirBusca(const QString& busca)
{
    FBusca = Tools->LimpaTexto(busca, true, 30);
    return *this;
}

TListaCombo TProdutoModel::CarregaComboBoxGrupo(bool todos)
{
    // Os grupos entram depois dos itens que o combo já tem.
    TListaCombo lista;
    lista.Limpa = false;
    TQuorDB db(SoLeitura);
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT ID, DESCR FROM PRODUTOS_GRUPOS ORDER BY DESCR"));
        q.Open();
        // The value 0 agrees with the lists, which filter by group only from 1 upwards.
        if (todos) lista.Itens.append({QStringLiteral("TODOS"), 0});
        for (q.First(); !q.Eof(); q.Next())
            lista.Itens.append({q.FieldByName(QStringLiteral("DESCR")).AsString(),
                                q.FieldByName(QStringLiteral("ID")).AsInteger()});
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("CarregaComboBoxGrupo"), __LINE__,
              QStringLiteral("Erro ao carregar ComboBox Grupo de produtos!"), TextoErro(e));
    }
    return lista;
}

void TProdutoModel::getEmSegundoPlano(QStandardItemModel* dados, const QStringList& colunas)
{
    // With no product set, the list shows active products of all groups.
    const bool ativo = FProduto ? FProduto->GetATIVO() : true;
    const int grupo = FProduto && FProduto->GetGrupo() ? FProduto->GetGrupo()->GetID() : 0;
    auto* thread = new TProdutoGetThread(shared_from_this(), dados, FFiltroEstoque, ativo, FBusca, FDirecao, grupo,
                                         FOrdem, colunas);
    // The callback holds this shared_ptr, so the model still exists when the thread ends, even if
    // the screen has let go of it.
    std::shared_ptr<TProdutoModel> eu = shared_from_this();
    // Has to be set before start; a quick query could otherwise finish with no one to receive its
    // result.
    thread->OnTerminate = [eu](TProdutoGetThread* t) { eu->ProdutoGetTerminado(t); };
    thread->start();
}

void TProdutoModel::ProdutoGetTerminado(TProdutoGetThread* thread)
{
    const std::shared_ptr<IJanelaListaProdutos> janela = JanelaListaProdutos();
    QStandardItemModel* destino = thread ? thread->Destino() : nullptr;
    // The user may have closed or changed the list while the query ran, so the window is asked
    // whether it still shows this destination before anything is written to it.
    if (janela && destino && janela->ListaProdutosMostrando(destino)) {
        const TResultadoProdutos& r = thread->Resultado();
        // If the query did not open, the destination keeps its contents, but the window is still
        // told that loading has ended.
        if (r.Aberto) PreencheDadosProduto(r.Campos, r.Linhas, *destino);
        janela->ListaProdutosCarregada();
        return;
    }
    // The result is discarded because its list is no longer on show; the window only gets its
    // loading state switched off.
    if (janela) janela->DesligaCarregando();
}

void TProdutoModel::getBusca(QStandardItemModel& dados, const QStringList& colunas, int limite)
{
    // 0 stands for no group filter, which is also the result when no product or no group was set.
    const int grupo = FProduto && FProduto->GetGrupo() ? FProduto->GetGrupo()->GetID() : 0;
    const QString ordem = FOrdem + (FDirecao == 0 ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    QStringList sql;
    sql << QStringLiteral("SELECT FIRST :LIMITE");
    // The names go into the SQL text as given, so the caller must pass valid columns of PRODUTOS.
    sql << colunas.join(QStringLiteral(", "));
    sql << QStringLiteral("FROM PRODUTOS WHERE ATIVO = TRUE");
    if (grupo >= 1) sql << QStringLiteral("AND ID_GRUPO = :ID_GRUPO");
    if (!FFiltroEstoque.isEmpty()) sql << FFiltroEstoque;
    if (!FBusca.isEmpty()) {
        QString cond = QStringLiteral("CPROD = :BUSCA OR CBARRA = :BUSCA");
        // A search longer than 14 characters is not compared with CEAN.
        if (FBusca.size() <= 14) cond += QStringLiteral(" OR CEAN = :BUSCA");
        sql << QStringLiteral("AND (") + cond + QStringLiteral(" OR XPROD CONTAINING :BUSCA)");
        // Exact code matches come first and the chosen order applies within each part. Searching
        // for 12 puts the product whose CPROD is 12 ahead of those that merely have 12 in the
        // description.
        sql << QStringLiteral("ORDER BY CASE WHEN ") + cond + QStringLiteral(" THEN 0 ELSE 1 END, ") + ordem;
    } else {
        sql << QStringLiteral("ORDER BY ") + ordem;
    }
    TQuorDB db(SoLeitura);
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(sql.join(QLatin1Char('\n')));
        q.ParamByName(QStringLiteral("LIMITE")).SetInteger(limite);
        // The tests here repeat those used to build the text: a parameter may only be filled in
        // when its condition was added.
        if (grupo >= 1) q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(grupo);
        if (!FBusca.isEmpty()) q.ParamByName(QStringLiteral("BUSCA")).SetString(FBusca);
        q.Open();
        PreencheDadosProduto(q.FieldNames(), q.Linhas(), dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("getBusca"), __LINE__, QStringLiteral("Erro ao buscar produtos!"), TextoErro(e));
    }
}

// A procura de getPorCodigo na conexão dada, sem confirmar (o caixa a usa
// na conexão dele: ver model.produto_codigo.h).
void ProcuraPorCodigo(TQuorDB& db, const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo)
{
    const QString c = codigo.trimmed().toUpper();
    const QString a = codigoAlternativo.trimmed().toUpper();
    // No stored code is this long as far as the search goes, so it ends without a query and dados
    // stays as it was.
    if (c.size() > 60) return;
    QString cond = QStringLiteral("CPROD = :CODIGO");
    // The length decides which columns are compared. A code of 13 characters is tried in CPROD,
    // CBARRA and CEAN, one of 20 only in CPROD and CBARRA, and one of 40 only in CPROD.
    if (c.size() <= 30) cond += QStringLiteral(" OR CBARRA = :CODIGO");
    if (c.size() <= 14) cond += QStringLiteral(" OR CEAN = :CODIGO");
    // An alternative that is empty, too long or equal to the main code adds nothing, so its
    // conditions and its parameter are both left out.
    const bool usaAlternativo = !a.isEmpty() && a != c && a.size() <= 60;
    if (usaAlternativo) {
        cond += QStringLiteral(" OR CPROD = :CODIGOALT");
        if (a.size() <= 30) cond += QStringLiteral(" OR CBARRA = :CODIGOALT");
        if (a.size() <= 14) cond += QStringLiteral(" OR CEAN = :CODIGOALT");
    }
    // The codes travel as parameters; only the set of conditions changes the text, so few
    // different commands ever arise. More than one product may match, and the caller has to look
    // at the number of rows.
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT ID, CPROD, CBARRA, XPROD, VENDA, ESTOQUE, BALANCA FROM PRODUTOS\n"
                                              "WHERE ATIVO = TRUE AND (") +
                                   cond + QStringLiteral(")"),
                               db.Query);
    q.ParamByName(QStringLiteral("CODIGO")).SetString(c);
    if (usaAlternativo) q.ParamByName(QStringLiteral("CODIGOALT")).SetString(a);
    q.Open();
    PreencheDadosProduto(q.FieldNames(), q.Linhas(), dados);
    q.Close();
}

void TProdutoModel::getPorCodigo(const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo)
{
    // Repeats the length test of ProcuraPorCodigo so that an overlong reading does not even open a
    // connection.
    if (codigo.trimmed().size() > 60) return;
    TQuorDB db(SoLeitura);
    try {
        TTransacao transacao(db);
        ProcuraPorCodigo(db, codigo, dados, codigoAlternativo);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("getPorCodigo"), __LINE__, QStringLiteral("Erro ao buscar produto por código!"), TextoErro(e));
    }
}

bool TProdutoModel::DecodificaBalanca(const QString& codigo, const QString& prefixo, int digitosCodigo,
                                      int digitosValor, int conteudo, QString& codigoProduto, Currency& valor)
{
    // The results are cleared first, so after a false the caller finds an empty code and a zero
    // value, not the data of an earlier reading.
    codigoProduto.clear();
    valor = Currency();
    if (conteudo == 0 || digitosCodigo < 1 || digitosValor < 1) return false;
    // Example with prefix 2, 4 code digits, 5 value digits and content 1: 2123400015990 splits
    // into 2, 1234, 00, 01599 and 0. The product is 1234 and the value is R$ 15.99. The check
    // digit is skipped, not verified.
    const QString d = Tools->SoNumeros(codigo, true);
    if (d.size() != 13) return false;
    const QString p = Tools->SoNumeros(prefixo, true);
    // An empty prefix must be refused here, because startsWith accepts it and every 13-digit
    // barcode would pass for a scale code.
    if (p.isEmpty() || !d.startsWith(p)) return false;
    // Beyond 12 digits the code and the value would overlap, since one is read from the left and
    // the other from the right. The 64-bit start keeps large configured numbers from overflowing
    // the sum.
    if (qint64(p.size()) + digitosCodigo + digitosValor > 12) return false;
    // os dígitos do valor terminam na posição 12 (a 13ª é o dígito verificador)
    bool ok = false;
    const qint64 inteiro = d.mid(12 - digitosValor, digitosValor).toLongLong(&ok);
    // A label with zero weight or zero price is not accepted as a scale code.
    if (!ok || inteiro <= 0) return false;
    codigoProduto = d.mid(p.size(), digitosCodigo);
    // peso em kg com 3 casas, ou preço com 2
    valor = Currency::DeBruto(conteudo == 2 ? inteiro * 10 : inteiro * 100);
    return true;
}

int TProdutoModel::getPorCodigoBalanca(const QString& codigo, std::shared_ptr<IProduto>& produto,
                                       Currency& quantidade)
{
    // Returns 0 when this is not a scale code or the product is not marked BALANCA, 1 when product
    // and quantity are ready, 2 when the search does not find exactly one product, and 3 when a
    // price label meets a product with no positive sale price.
    produto = NovoProduto();
    quantidade = Currency();
    const TConfigProduto cfg = LeConfigProduto();
    QString codigoProduto;
    Currency valor;
    if (!DecodificaBalanca(codigo, cfg.BalancaPrefixo, cfg.BalancaDigitos, cfg.BalancaValor, cfg.BalancaConteudo,
                           codigoProduto, valor))
        return 0;
    // Set before the search so that on result 2 the caller can still show which code was read.
    produto->SetCPROD(codigoProduto);
    // The label pads the code with zeros that the registered code may lack, so 0012 is also
    // searched as 12. One digit is always kept: 0000 becomes 0.
    QString semZeros = codigoProduto;
    while (semZeros.size() >= 2 && semZeros.startsWith(QLatin1Char('0'))) semZeros.remove(0, 1);

    QStandardItemModel dados;
    getPorCodigo(codigoProduto, dados, semZeros);
    // Two matches count as a failure too, for example when 0012 and 12 are both registered,
    // because picking either could sell the wrong product.
    if (dados.rowCount() != 1) return 2;
    if (!Celula(dados, 0, QStringLiteral("BALANCA")).toBool()) return 0;
    produto->SetID(Celula(dados, 0, QStringLiteral("ID")).toInt());
    produto->SetCPROD(Celula(dados, 0, QStringLiteral("CPROD")).toString());
    produto->SetCBARRA(Celula(dados, 0, QStringLiteral("CBARRA")).toString());
    produto->SetXPROD(Celula(dados, 0, QStringLiteral("XPROD")).toString());
    produto->SetVENDA(CelulaCurrency(dados, 0, QStringLiteral("VENDA")));
    produto->SetESTOQUE(CelulaCurrency(dados, 0, QStringLiteral("ESTOQUE")));
    produto->SetBALANCA(true);
    // A weight label gives the quantity directly and needs no sale price.
    if (cfg.BalancaConteudo == 2) {
        quantidade = valor;
        return 1;
    }
    // Protects the division below, which requires a divisor other than zero.
    if (produto->GetVENDA() <= Currency()) return 3;
    // The label carries the total price, so the quantity is worked back from it: R$ 15.99 at R$
    // 20.00 per unit gives 0.7995.
    quantidade = DivideArredondando(valor, produto->GetVENDA());
    return 1;
}

bool TProdutoModel::ExisteValor(const QString& coluna, const QString& valor, int id)
{
    TQuorDB db;
    // The operation set in the model goes along, so DefinirOperacao must be called before this
    // check.
    return db.ExisteValor(QStringLiteral("PRODUTOS"), coluna, valor, id, FOperacao);
}

void TProdutoModel::GeraCPROD(const QString& codigoDigitado, int id, QString& codigo)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        // Only the digits of the typed code are kept, so AB-123 is tested as 123. If it is free it
        // is returned and nothing is generated.
        const QString d = Tools->SoNumeros(codigoDigitado, true);
        // Um código digitado sem nenhum dígito conta como não digitado.
        if (!d.isEmpty() && !db.ExisteValor(QStringLiteral("PRODUTOS"), QStringLiteral("CPROD"), d, id, FOperacao)) {
            codigo = d;
            transacao.Confirma();
            return;
        }
        TQuorQuery& q = db.Query;
        q.Close();
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM PRODUTOS ORDER BY ID DESC"));
        q.Open();
        // Starts one above the highest ID, or at 1 in an empty table, and counts up until a code
        // is free. With highest ID 57 and 58 already used as a CPROD, the result is 59. The number
        // is not reserved; it is taken only once a product is saved with it.
        qint64 n = (q.Eof() ? 0 : q.FieldByName(QStringLiteral("ID")).AsInt64()) + 1;
        while (db.ExisteValor(QStringLiteral("PRODUTOS"), QStringLiteral("CPROD"), QString::number(n), id, FOperacao))
            ++n;
        codigo = QString::number(n);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("GeraCPROD"), __LINE__, QStringLiteral("Erro ao gerar CPROD!"), TextoErro(e));
    }
}

void TProdutoModel::PreencheParametros(TQuorQuery& q) const
{
    // Fills in what the insert and the update have in common. ESTOQUE is missing on purpose, since
    // each command writes it in its own way, and the update adds ID and VERSAO itself. Group,
    // supplier and tax rule are used without a test, so salvar must have checked them.
    const IProduto& p = *FProduto;
    q.ParamByName(QStringLiteral("ID_GRUPO")).SetInteger(p.GetGrupo()->GetID());
    q.ParamByName(QStringLiteral("ID_FORNECEDOR")).SetInteger(p.GetFornecedor()->GetID());
    q.ParamByName(QStringLiteral("ID_TRIB")).SetInteger(p.GetTrib()->GetID());
    q.ParamByName(QStringLiteral("CPROD")).SetString(p.GetCPROD());
    q.ParamByName(QStringLiteral("CBARRA")).SetString(p.GetCBARRA());
    q.ParamByName(QStringLiteral("CBARRATRIB")).SetString(p.GetCBARRATRIB());
    q.ParamByName(QStringLiteral("CEAN")).SetString(p.GetCEAN());
    q.ParamByName(QStringLiteral("CEANTRIB")).SetString(p.GetCEANTRIB());
    q.ParamByName(QStringLiteral("XPROD")).SetString(p.GetXPROD());
    q.ParamByName(QStringLiteral("NCM")).SetString(p.GetNCM());
    q.ParamByName(QStringLiteral("INFADPROD")).SetString(p.GetINFADPROD());
    q.ParamByName(QStringLiteral("CEST")).SetString(p.GetCEST());
    q.ParamByName(QStringLiteral("UCOM")).SetString(p.GetUCOM());
    q.ParamByName(QStringLiteral("UTRIB")).SetString(p.GetUTRIB());
    q.ParamByName(QStringLiteral("QTRIB")).SetCurrency(p.GetQTRIB());
    q.ParamByName(QStringLiteral("VALOR_PROMO")).SetCurrency(p.GetVALOR_PROMO());
    q.ParamByName(QStringLiteral("CUSTO")).SetCurrency(p.GetCUSTO());
    q.ParamByName(QStringLiteral("LUCRO")).SetCurrency(p.GetLUCRO());
    q.ParamByName(QStringLiteral("VENDA")).SetCurrency(p.GetVENDA());
    q.ParamByName(QStringLiteral("MINIMO")).SetCurrency(p.GetMINIMO());
    q.ParamByName(QStringLiteral("BALANCA")).SetBoolean(p.GetBALANCA());
    q.ParamByName(QStringLiteral("CATALOG")).SetBoolean(p.GetCATALOG());
    q.ParamByName(QStringLiteral("CATALOG_INI")).SetDate(p.GetCATALOG_INI());
    q.ParamByName(QStringLiteral("CATALOG_FIM")).SetDate(p.GetCATALOG_FIM());
}

bool TProdutoModel::salvar(int& id)
{
    // Only an insert or an alteration gives id a value; after deactivating or reactivating it
    // stays 0.
    id = 0;
    if (!FProduto) {
        Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("O produto não foi informado para salvar!"));
        return false;
    }
    // Operations 3 and 4 use nothing but the ID, so they skip these checks and work even on a
    // product whose other data would be refused.
    if (FOperacao == 1 || FOperacao == 2) {
        if (!FProduto->GetGrupo()) {
            Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("O grupo do produto não foi informado!"));
            return false;
        }
        if (!FProduto->GetFornecedor()) {
            Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("O fornecedor do produto não foi informado!"));
            return false;
        }
        if (!FProduto->GetTrib()) {
            Aviso(QStringLiteral("salvar"), __LINE__,
                  QStringLiteral("A regra fiscal (tributação) do produto não foi informada!"));
            return false;
        }
        // Preços e quantidades que o banco guarda e multiplica sem estouro.
        const std::pair<Currency, QString> precos[] = {
            {FProduto->GetVENDA(), QStringLiteral("O preço de venda")},
            {FProduto->GetCUSTO(), QStringLiteral("O preço de custo")},
            {FProduto->GetVALOR_PROMO(), QStringLiteral("O preço de promoção")}};
        for (const auto& [valor, nome] : precos) {
            // Negativo vem de quem chamou (tela, importação) e nunca vira 0
            // calado; zero vale (produto de preço zero, como a embalagem).
            QString fora = LimitesValores::ConferePrecoNegativo(
                valor, nome, FProduto->GetXPROD().isEmpty() ? FProduto->GetCPROD() : FProduto->GetXPROD());
            // The upper limit is only looked at when the price is not negative, so the user gets
            // one message, about the first problem found.
            if (fora.isEmpty()) fora = LimitesValores::ConferePreco(valor, nome);
            if (fora.isEmpty()) continue;
            Aviso(QStringLiteral("salvar"), __LINE__, fora);
            return false;
        }
        const std::pair<Currency, QString> quantidades[] = {{FProduto->GetESTOQUE(), QStringLiteral("O estoque")},
                                                            {FProduto->GetMINIMO(), QStringLiteral("O estoque mínimo")}};
        for (const auto& [valor, nome] : quantidades) {
            // The limit applies to size in both directions, not to the sign: a stock of -5 passes,
            // as it can arise from sales.
            const QString fora = LimitesValores::ConfereQuantidade(valor, nome);
            if (fora.isEmpty()) continue;
            Aviso(QStringLiteral("salvar"), __LINE__, fora);
            return false;
        }
    } else if (FOperacao != 3 && FOperacao != 4) {
        Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("A operação de gravação do produto não foi informada!"));
        return false;
    }

    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        if (FOperacao == 3 || FOperacao == 4) {
            // VERSAO is neither compared nor raised here, so an edit open on another terminal can
            // still be saved. Altera does not write ATIVO, so that save does not undo this change.
            q.SetSQL(FOperacao == 3 ? QStringLiteral("UPDATE PRODUTOS SET ATIVO = FALSE WHERE ID = :ID")
                                    : QStringLiteral("UPDATE PRODUTOS SET ATIVO = TRUE WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(FProduto->GetID());
            q.ExecSQL();
            transacao.Confirma();
            return true;
        }
        // Altera ends the transaction itself, by confirming or by undoing it.
        if (FOperacao == 2) return Altera(transacao, id);

        q.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, CBARRATRIB, CEAN, CEANTRIB, XPROD, "
            "NCM, INFADPROD, CEST, UCOM, UTRIB, QTRIB, VALOR_PROMO, CUSTO, LUCRO, VENDA, ESTOQUE, MINIMO, ATIVO, "
            "BALANCA, DATA_CADASTRO, HORA_CADASTRO, DATA_ALTERACAO, HORA_ALTERACAO, CATALOG, CATALOG_INI, "
            "CATALOG_FIM) VALUES (:ID_GRUPO, :ID_FORNECEDOR, :ID_TRIB, :CPROD, :CBARRA, :CBARRATRIB, :CEAN, "
            ":CEANTRIB, :XPROD, :NCM, :INFADPROD, :CEST, :UCOM, :UTRIB, :QTRIB, :VALOR_PROMO, :CUSTO, :LUCRO, :VENDA, "
            ":ESTOQUE, :MINIMO, TRUE, :BALANCA, CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, CURRENT_TIME, :CATALOG, "
            ":CATALOG_INI, :CATALOG_FIM) RETURNING ID"));
        PreencheParametros(q);
        // A new product has no earlier stock to add to, so the typed number is written as it is.
        q.ParamByName(QStringLiteral("ESTOQUE")).SetCurrency(FProduto->GetESTOQUE());
        // The insert returns the generated ID as a row, so it is opened like a query.
        q.Open();
        id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        transacao.Confirma();
    } catch (const std::exception& e) {
        // Another terminal holding the row is an ordinary event, not a failure: it ends in the
        // same notice as an outdated VERSAO and a false. Other errors go on as exceptions.
        if (TQuorDB::ConflitoDeBloqueio(e)) {
            Aviso(QStringLiteral("salvar"), __LINE__, MsgConflito);
            return false;
        }
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar produto!"), TextoErro(e));
    }

    // Inclusão gravada: etiqueta automática, quando ligada.
    if (LeConfigProduto().EtiquetaAuto) {
        // Only an insert gets here, since the other operations return inside the try above. The
        // product is already stored, so an exception from the queue must not make the save look
        // failed.
        try {
            if (FilaEtiqueta()) FilaEtiqueta()(FProduto);
            else FilaEtiquetaPadrao(FProduto);
        } catch (...) {
        }
    }
    return true;
}

// Alteração com controle de versão. O estoque de um produto carregado do
// banco é gravado como a diferença entre o digitado e o carregado, somada ao
// que está guardado: vendas e entradas de outros terminais feitas enquanto o
// cadastro estava aberto não se perdem. A linha de auditoria compara os
// valores guardados antes e depois do comando.
bool TProdutoModel::Altera(TTransacao& transacao, int& id)
{
    // Uses the connection of the transaction opened by salvar; a second one would not see or
    // control the same work.
    TQuorDB& db = transacao.db();
    const IProduto& p = *FProduto;
    id = p.GetID();
    // Empty for a product that was built in memory and not read from a row, and this decides below
    // which form of the ESTOQUE assignment is used.
    const std::optional<Currency> carregado = p.GetEstoqueCarregado();
    TQuorQuery& q = db.Query;
    // The WHERE compares VERSAO with the one loaded, and the SET raises it, so of two people
    // editing the same version only the first to save finds the row. RETURNING gives the values
    // before and after from the same command, with no separate read in which they could change.
    q.SetSQL(QStringLiteral(
                 "UPDATE PRODUTOS SET ID_GRUPO = :ID_GRUPO, ID_FORNECEDOR = :ID_FORNECEDOR, ID_TRIB = :ID_TRIB, "
                 "CPROD = :CPROD, CBARRA = :CBARRA, CBARRATRIB = :CBARRATRIB, CEAN = :CEAN, CEANTRIB = :CEANTRIB, "
                 "XPROD = :XPROD, NCM = :NCM, INFADPROD = :INFADPROD, CEST = :CEST, UCOM = :UCOM, UTRIB = :UTRIB, "
                 "QTRIB = :QTRIB, VALOR_PROMO = :VALOR_PROMO, CUSTO = :CUSTO, LUCRO = :LUCRO, VENDA = :VENDA, ") +
             (carregado ? QStringLiteral("ESTOQUE = COALESCE(ESTOQUE, 0) + :DELTA_ESTOQUE, ")
                        : QStringLiteral("ESTOQUE = :ESTOQUE, ")) +
             QStringLiteral("MINIMO = :MINIMO, BALANCA = :BALANCA, DATA_ALTERACAO = CURRENT_DATE, "
                            "HORA_ALTERACAO = CURRENT_TIME, CATALOG = :CATALOG, CATALOG_INI = :CATALOG_INI, "
                            "CATALOG_FIM = :CATALOG_FIM, VERSAO = VERSAO + 1 WHERE ID = :ID AND VERSAO = :VERSAO "
                            "RETURNING ID, OLD.XPROD, OLD.CUSTO, OLD.VENDA, OLD.ESTOQUE, NEW.ESTOQUE"));
    PreencheParametros(q);
    // Loaded with 10 and typed as 12, the difference is 2. If 3 were sold meanwhile, the stored 7
    // becomes 9 and the sale is kept. Exactly one of the two parameters exists in the text, so
    // this test must follow the one used to build it.
    if (carregado) q.ParamByName(QStringLiteral("DELTA_ESTOQUE")).SetCurrency(p.GetESTOQUE() - *carregado);
    else q.ParamByName(QStringLiteral("ESTOQUE")).SetCurrency(p.GetESTOQUE());
    q.ParamByName(QStringLiteral("ID")).SetInteger(p.GetID());
    q.ParamByName(QStringLiteral("VERSAO")).SetInteger(p.GetVERSAO());
    q.Open();
    // Covers both an empty result and a row of nulls. Either one means that no row had this ID
    // with this VERSAO, whether it was altered or no longer exists.
    if (q.Eof() || q.Fields(0).IsNull()) {
        // The transaction ends before the notice, so it is not left open while the message is
        // being shown.
        transacao.Desfaz();
        Aviso(QStringLiteral("salvar"), __LINE__, MsgConflito);
        return false;
    }
    // Read by position, in the order of the RETURNING list, because ESTOQUE appears there twice.
    // Changing that list means changing these indexes.
    const QString xprodAntes = q.Fields(1).AsString();
    const Currency custoAntes = q.Fields(2).AsCurrency();
    const Currency vendaAntes = q.Fields(3).AsCurrency();
    const Currency estoqueAntes = q.Fields(4).AsCurrency();
    const Currency estoqueDepois = q.Fields(5).AsCurrency();
    transacao.Confirma();

    // Changes to other fields, such as the description, leave no audit entry. Stock is compared
    // through the stored values, since the result may differ from the number typed: 9 and not 12
    // in the example above.
    if (custoAntes != p.GetCUSTO() || vendaAntes != p.GetVENDA() || estoqueAntes != estoqueDepois) {
        NovoAuditoriaModel()->registra(QStringLiteral("PRODUTOS"), QStringLiteral("CUSTO/VENDA/ESTOQUE"),
                                       TextoAuditoria(custoAntes, vendaAntes, estoqueAntes),
                                       TextoAuditoria(p.GetCUSTO(), p.GetVENDA(), estoqueDepois),
                                       QStringLiteral("Alteração no cadastro do produto %1 - %2")
                                           .arg(p.GetID())
                                           .arg(xprodAntes));
    }
    return true;
}

int TProdutoModel::TotalRegistros()
{
    TQuorDB db;
    // Counts inactive products as well.
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM PRODUTOS"));
    db.Query.Open();
    const int total = db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    db.Conexao.Commit();
    return total;
}

void TProdutoModel::find(int id, std::shared_ptr<IProduto>& produto)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(SqlProdutoCompleto);
        std::shared_ptr<IProduto> p = LeProdutoCompleto(db.Query, id);
        transacao.Confirma();
        // Assigned only after the transaction is confirmed, so on an error the caller keeps the
        // product it had. A missing ID does not give null but an empty product that carries the
        // ID.
        produto = p;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar produto!"), TextoErro(e));
    }
}

void TProdutoModel::findTodos(const std::vector<int>& ids, std::vector<std::shared_ptr<IProduto>>& produtos)
{
    TQuorDB db;
    // Filled apart from the caller's vector, which is replaced only when everything has succeeded.
    std::vector<std::shared_ptr<IProduto>> lista;
    ProdutosCompletos(db, ids, lista);
    try {
        TTransacao transacao(db);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("findTodos"), __LINE__, QStringLiteral("Erro ao carregar produto!"),
                        TextoErro(e));
    }
    produtos = std::move(lista);
}

} // namespace

void ProdutosCompletos(TQuorDB& db, const std::vector<int>& ids, std::vector<std::shared_ptr<IProduto>>& produtos)
{
    try {
        TTransacao transacao = TTransacao::Emprestada(db);
        // Cada produto pedido uma vez por lote, lido numa consulta por lote
        // (não uma por item); cada posição pedida recebe o seu objeto, também
        // quando o mesmo produto vem em mais de um item.
        std::map<int, int> vezes;
        // For the request 5, 8, 5 vezes holds 2 for product 5 and 1 for product 8, while distintos
        // holds 5 and 8 once each, in the order they first appear. The database is asked for two
        // products and three objects are built.
        std::vector<int> distintos;
        for (int id : ids)
            if (vezes[id]++ == 0) distintos.push_back(id);
        std::map<int, std::vector<std::shared_ptr<IProduto>>> lidos;
        TQuorQuery& q = db.Query;
        q.SetSQL(SqlProdutosCompletos());
        // With 40 different products this makes three queries, of 16, 16 and 8.
        for (size_t inicio = 0; inicio < distintos.size(); inicio += ProdutosPorConsulta) {
            for (int i = 0; i < ProdutosPorConsulta; ++i) {
                const size_t k = inicio + size_t(i);
                // All 16 slots need a value. Repeating the first ID of the batch is harmless,
                // because a repeated value inside IN does not repeat the row.
                q.ParamByName(QStringLiteral("ID%1").arg(i)).SetInteger(k < distintos.size() ? distintos[k] : distintos[inicio]);
            }
            q.Open();
            for (; !q.Eof(); q.Next()) {
                // The query has no ORDER BY, so rows are matched to products by their ID and not
                // by their position.
                const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
                auto& copias = lidos[id];
                // The copies are all made now, while their row is the current one; after Next the
                // data would belong to another product.
                for (int n = vezes[id]; n > 0; --n) copias.push_back(MontaProdutoCompleto(q, true, id));
            }
            q.Close();
        }
        std::vector<std::shared_ptr<IProduto>> lista;
        lista.reserve(ids.size());
        // Walks the original request, so the result has the same size and order as ids, whatever
        // order the rows came in.
        for (int id : ids) {
            auto& copias = lidos[id];
            // No row was found for this ID. The list of copies stays empty, so each repetition of
            // the ID gets its own empty product.
            if (copias.empty()) {
                lista.push_back(MontaProdutoCompleto(q, false, id));
                continue;
            }
            // The copies of a product are equal, so taking the last one is as good as another and
            // avoids shifting the rest.
            lista.push_back(std::move(copias.back()));
            copias.pop_back();
        }
        produtos = std::move(lista);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("findTodos"), __LINE__, QStringLiteral("Erro ao carregar produto!"),
                        TextoErro(e));
    }
}

namespace {

bool TProdutoModel::AjustaEstoque(int id, Currency delta)
{
    // Limits the size of the change, upwards or downwards, not the stock that results from it.
    const QString fora = LimitesValores::ConfereQuantidade(delta, QStringLiteral("A quantidade do ajuste de estoque"));
    if (!fora.isEmpty()) {
        Aviso(QStringLiteral("AjustaEstoque"), __LINE__, fora);
        return false;
    }
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // The database does the sum on the stored value, so adjustments from several terminals add
        // up instead of overwriting each other. VERSAO is left alone: an open edit stays valid and
        // Altera adds its own difference on top.
        q.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :DELTA WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("DELTA")).SetCurrency(delta);
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQLRelativo();
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("AjustaEstoque"), __LINE__, QStringLiteral("Erro ao ajustar o estoque do produto!"), TextoErro(e));
    }
}

int TProdutoModel::UltimaTribPorNCMCest(const QString& ncm, const QString& cest, int id)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // The highest ID stands for the latest registration. The product given in id is left out
        // so that it does not suggest its own rule to itself.
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID_TRIB FROM PRODUTOS\n"
                                "WHERE ATIVO = TRUE AND NCM = :NCM AND CEST = :CEST AND ID <> :ID\n"
                                "ORDER BY ID DESC"));
        q.ParamByName(QStringLiteral("NCM")).SetString(ncm.trimmed());
        q.ParamByName(QStringLiteral("CEST")).SetString(cest.trimmed());
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        // 0 tells the caller that no active product has this pair of NCM and CEST.
        const int trib = q.Eof() ? 0 : q.FieldByName(QStringLiteral("ID_TRIB")).AsInteger();
        transacao.Confirma();
        return trib;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoModel, QStringLiteral("UltimaTribPorNCMCest"), __LINE__,
              QStringLiteral("Erro ao buscar a tributação por NCM/CEST!"), TextoErro(e));
    }
}

bool TProdutoModel::cadastraRapido(const QString& codigo, const QString& descricao, const QString& ncm,
                                   const QString& cest, const QString& unidade, Currency venda, int idTrib, int& id)
{
    id = 0;
    // The checks and the record below use these cleaned texts, so a code made up only of discarded
    // characters counts as not informed.
    const QString c = Tools->LimpaTexto(codigo, true, 60);
    const QString x = Tools->LimpaTexto(descricao, true, 120);
    const QString n = Tools->SoNumeros(ncm, true);
    const QString ce = Tools->SoNumeros(cest, true);
    const QString u = Tools->LimpaTexto(unidade, true, 6);
    if (c.isEmpty()) {
        Aviso(QStringLiteral("cadastraRapido"), __LINE__, QStringLiteral("O código do produto não foi informado!"));
        return false;
    }
    if (x.isEmpty()) {
        Aviso(QStringLiteral("cadastraRapido"), __LINE__, QStringLiteral("A descrição do produto não foi informada!"));
        return false;
    }
    // o produto guardaria 0 no lugar de um preço negativo
    if (venda <= Currency()) {
        Aviso(QStringLiteral("cadastraRapido"), __LINE__, QStringLiteral("O preço de venda deve ser maior que zero!"));
        return false;
    }
    // Must come before ExisteValor, which passes the operation on, and it is also what makes
    // salvar insert. The model stays in operation 1, with the new product set, after this method
    // returns.
    DefinirOperacao(1);
    if (ExisteValor(QStringLiteral("CPROD"), c, 0)) {
        Aviso(QStringLiteral("cadastraRapido"), __LINE__,
              QStringLiteral("Já existe um produto com o código \"%1\"!\r\nSe ele não aparece na busca, é porque "
                             "está INATIVO — reative-o pelo cadastro de produtos.")
                  .arg(c));
        return false;
    }
    int trib = idTrib;
    // Picks the tax rule in three steps: the one given, else that of the latest active product
    // with the same NCM and CEST, else rule 1. The 0 excludes no product, as the new one has no ID
    // yet.
    if (trib <= 0) trib = UltimaTribPorNCMCest(n, ce, 0);
    if (trib <= 0) trib = 1;

    std::shared_ptr<IProduto> p = NovoProduto();
    // NovoProduto has to come with its group, supplier and tax rule already created, as they are
    // filled in here without a test. Group 1 and supplier 1 are the default records.
    p->GetGrupo()->SetID(1);
    p->GetFornecedor()->SetID(1);
    p->GetTrib()->SetID(trib);
    p->SetCPROD(c);
    p->SetCEAN(QString());
    p->SetCEANTRIB(QString());
    p->SetCBARRA(QString());
    p->SetCBARRATRIB(QString());
    p->SetINFADPROD(QString());
    p->SetXPROD(x);
    p->SetNCM(n);
    p->SetCEST(ce);
    p->SetUCOM(u);
    p->SetUTRIB(u);
    // Both units are the same, so one unit sold equals one unit taxed.
    p->SetQTRIB(Currency(1));
    p->SetCUSTO(Currency());
    p->SetLUCRO(Currency());
    p->SetVALOR_PROMO(Currency());
    p->SetESTOQUE(Currency());
    p->SetMINIMO(Currency());
    p->SetVENDA(venda);
    p->SetBALANCA(false);
    p->SetATIVO(true);
    p->SetCATALOG(false);
    DefinirProduto(p);
    // Goes through the full salvar, so price limits and the automatic label apply here as in the
    // complete form.
    return salvar(id);
}

} // namespace

void ProdutoPorCodigo(TQuorDB& db, const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo)
{
    // Gives code outside this file access to the search, which sits in the unnamed namespace. The
    // caller owns the connection and ends the transaction.
    ProcuraPorCodigo(db, codigo, dados, codigoAlternativo);
}

std::shared_ptr<IProdutoModel> NovoProdutoModel()
{
    // The instance comes in a shared_ptr, which the background list depends on for
    // shared_from_this.
    return NovaInstancia<IProdutoModel, TProdutoModel>();
}

void DefineJanelaListaProdutos(std::shared_ptr<IJanelaListaProdutos> janela)
{
    // Passing null disconnects the window: lists that finish loading afterwards are dropped
    // without a call to it.
    JanelaListaProdutos() = std::move(janela);
}

void DefineFilaEtiquetaProduto(TFilaEtiquetaProduto fila)
{
    // Replaces the queue for the automatic labels of later inserts; an empty one brings back
    // FilaEtiquetaPadrao.
    FilaEtiqueta() = std::move(fila);
}
