/*
 * Takes a supplier's invoice XML into the purchase tables, later moves its item quantities into
 * product stock or back out, and records what SEFAZ says about the invoice key. An import checks
 * the text, the signature and the parties, finds or registers the supplier, and then writes header
 * and items in one transaction; stock is untouched until a separate call flips IMPORTADO. The
 * key's row in COMPRA_CHAVES is the meeting point between stations: import, consultation and
 * cancellation write to it before they write the entry, so two of them on the same key collide
 * there. A cancellation marked in that row outranks the status stored in the entry, and nothing
 * here takes it back. The functions in EntradaXml that receive a database work inside the caller's
 * open transaction and leave the commit to it.
 */
#include "purchases/model.entrada_xml.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "data/FirebirdCliente.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormaOficial.h"
#include "issuing/documento/importa_proprio.h"
#include "issuing/documento/model.documento_comum.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.fornecedor.h"
#include "masterdata/model.produto_vinculo.h"
#include "platform/DocumentosBR.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <array>
#include <cmath>

namespace {

const QString ClasseEntradaXmlModel = QStringLiteral("TEntradaXmlModel");

// Itens que não são compra: conserto, empréstimo, remessa, demonstração,
// consignação, vasilhame, serviço.
constexpr std::array<int, 38> CFOPsNaoCompra = {
    5901, 6901, 5902, 6902, 5903, 6903, 5905, 6905, 5906, 6906, 5907, 6907, 5908, 6908, 5909, 6909, 5912, 6912, 5913,
    6913, 5914, 6914, 5915, 6915, 5916, 6916, 5917, 6917, 5920, 6920, 5921, 6921, 5924, 6924, 5925, 6925, 5933, 6933};

// Texto livre: maiúsculo, limpo e cortado.
QString T(const QString& texto, int tamanho)
{
    return Tools->LimpaTexto(texto, true, tamanho);
}

// Código de barras do XML: vazio quando o fornecedor mandou "SEM GTIN".
QString LimpaGTIN(const QString& texto)
{
    // The test is "contains" on the uppercased text, so " sem gtin " and "SEM GTIN" both become
    // empty. Anything else comes back only trimmed; whether it is a valid code is decided in
    // idPorGTIN.
    const QString t = texto.trimmed();
    return t.toUpper().contains(QStringLiteral("SEM GTIN")) ? QString() : t;
}

void TextoOuNulo(TParametro& p, const QString& valor)
{
    // A blank value must reach the database as NULL and not as an empty string: the updates that
    // use COALESCE(CAST(:NPROT ...), NPROT) keep the stored protocol only when the parameter is
    // NULL.
    if (valor.trimmed().isEmpty()) p.Clear();
    else p.SetString(valor);
}

void DataOuNula(TParametro& p, const QDateTime& valor)
{
    // Only the calendar day is kept, the time of issue is dropped. An invalid date becomes NULL,
    // and the list then falls back to DATA_CADASTRO.
    if (valor.isValid()) p.SetDate(valor.date());
    else p.Clear();
}

// O comando com RETURNING achou linha (sem linha o Firebird devolve NULLs).
bool Retornou(const TQuorQuery& q)
{
    // The first returned column must be one that cannot be NULL on a matched row, because NULL
    // there is read as "no row matched". The statements tested this way return ID or
    // COALESCE(IMPORTADO, FALSE) first.
    return !q.IsEmpty() && !q.Fields(0).IsNull();
}

// Roda a atualização condicional que toma a entrada. Outra estação que mudou
// a mesma entrada ao mesmo tempo (conflito de bloqueio) conta como não tomada:
// quem chegou primeiro fez a mudança.
bool Toma(TQuorQuery& q)
{
    // False covers two cases, no row satisfied the WHERE or another station holds the row, so the
    // caller words its own notice. Other database errors go up unchanged. Close runs after a
    // swallowed conflict too, which leaves the query ready for the caller's next statement.
    bool tomou = false;
    try {
        q.ExecSQL();
        tomou = Retornou(q);
    } catch (const std::exception& e) {
        if (!TQuorDB::ConflitoDeBloqueio(e)) throw;
    }
    q.Close();
    return tomou;
}

void Aviso(const QString& metodo, int linha, const QString& texto)
{
    // The line number comes from the place where the refusal was decided, which callers save with
    // __LINE__ and report later, after the transaction is over.
    Tools->Aviso(Local(ClasseEntradaXmlModel, metodo, linha), texto);
}

QString Valor4(Currency valor)
{
    // Four decimals, the same precision the unit cost is rounded to, so the audit text does not
    // hide a change in the third or fourth place.
    return valor.ParaTextoBR(4, false);
}

// O que o programa oferece para tirar do estoque a entrada já lançada.
const QString CaminhoDoEstorno = QStringLiteral("abra os itens dela (F2 - Ver Itens, na lista de XMLs dos "
                                                "fornecedores) e use F8 - Estornar, que tira as quantidades dela do "
                                                "estoque");

bool Cancelada(int cStat)
{
    // The same three codes are written out in the SQL of this file (the SEFAZ column, the stock
    // update, the consultation update, the list of invalid entries and the cancellation mark). A
    // code added here has to be added there as well, or the screen and the stock rule would
    // disagree.
    return cStat == 101 || cStat == 151 || cStat == 155;
}

bool Denegada(int cStat)
{
    // These four codes also appear literally in the SQL: in the SEFAZ column, in the condition
    // that takes an entry for stock and in the list of posted entries that are no longer valid.
    // Keep them in step.
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

// A SEFAZ disse que a nota deixou de valer (cancelada) ou nunca valeu (denegada).
bool NaoVale(int cStat)
{
    return Cancelada(cStat) || Denegada(cStat);
}

// Linha de auditoria preparada antes do commit e gravada depois dele.
struct TAuditoriaEstoque {
    // One line per product update. The old and new texts come from OLD and NEW in the UPDATE's
    // RETURNING, so they are the balances the database really replaced, even if another sale
    // changed the product a moment before.
    QString Campo;
    QString Antigo;
    QString Novo;
    // Carries invoice number, entry id and product, since the audit row names only the table
    // PRODUTOS and would not otherwise lead back to the entry.
    QString Identificacao;
};

// Colunas da lista e do cabeçalho (antes das contagens dos itens).
const QString ColunasEntrada = QStringLiteral(
    "SELECT E.ID, E.ID_FORNECEDOR, E.CHAVE, E.MODELO, E.SERIE, E.NNF, E.CNPJ_EMIT, E.RAZAO_EMIT, E.NATOP,\n"
    "  COALESCE(E.DATA_EMISSAO, E.DATA_CADASTRO) AS DATA, E.DATA_ENTRADA, E.DATA_IMPORTACAO,\n"
    "  COALESCE(E.VNF, 0) AS VNF, COALESCE(E.IMPORTADO, FALSE) AS IMPORTADO,\n"
    "  COALESCE(E.CSTAT, 0) AS CSTAT,\n"
    "  TRIM(CASE WHEN E.CSTAT IN (101, 151, 155) OR EXISTS (SELECT 1 FROM COMPRA_CHAVES KC\n"
    "              WHERE KC.CHAVE = E.CHAVE AND KC.CANCELADA = TRUE) THEN 'Cancelada'\n"
    "            WHEN E.CSTAT IN (110, 301, 302, 303) THEN 'Denegada'\n"
    "            WHEN E.DIGVAL_AUTORIZADO IS NOT NULL THEN 'Outro conteúdo'\n"
    "            WHEN E.CSTAT IN (100, 150) THEN 'Autorizada'\n"
    "            ELSE 'A confirmar' END) AS SEFAZ,\n");

// Keeps no entry in memory: the methods that read or write open their own TQuorDB and work from
// the id, so nothing goes stale between calls. The private item helpers are the exception; they
// receive the caller's database because their rows belong to its transaction.
class TEntradaXmlModel final : public IEntradaXmlModel {
public:
    TEntradaXmlModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TEntradaXmlModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa)
        : Config(std::move(sessao), std::move(empresa))
    {
    }

    // Replaces the whole structure, which brings the item counters back to zero. They are only
    // ever incremented while matching items, so importing into a used structure without this would
    // add to the old totals.
    void limpaRetorno(TRetornoEntradaXml& retorno) override { retorno = TRetornoEntradaXml(); }
    bool importaArquivo(const QString& arquivo, TRetornoEntradaXml& retorno) override
    {
        // The path is handed over unread, so that the size can be checked before any of the file
        // is loaded.
        return importaNota(arquivo, QString(), false, retorno);
    }
    bool importaXml(const QString& xml, TRetornoEntradaXml& retorno) override
    {
        return importaNota(QString(), xml, false, retorno);
    }
    bool importaDistribuido(const QString& xml, TRetornoEntradaXml& retorno) override
    {
        // The flag changes one thing: a status found in a document delivered by SEFAZ's
        // distribution counts as confirmed even without the authority's own signature. Signature,
        // recipient, duplicate and cancellation checks run just the same.
        return importaNota(QString(), xml, true, retorno);
    }
    bool dadosConsulta(int id, QString& chave, QString& digVal) override;
    bool gravaConsulta(int id, const TSituacaoChaveNFe& situacao, QString& mensagem) override;
    bool adicionaEstoque(int id) override;
    bool estornaEstoque(int id) override;
    void get(QStandardItemModel& dados, int situacao, const QDate& dataIni, const QDate& dataFim,
             const QString& busca) override;
    QString getXml(int id) override;
    bool excluir(int id) override;
    QDate primeiraDataPendente() override;
    void getCabecalho(QStandardItemModel& dados, int id) override;
    QStringList noEstoqueSemValer() override;

private:
    // What matching decided for one invoice item. IDProduto 0 on an item that is not ignored means
    // pending, and one pending item is enough to hold back the stock entry.
    struct TCasamento {
        int IDProduto = 0;
        // Does not exclude a product: an ignored item may still carry the product it matched. The
        // stock statements filter on this flag and not on the missing product.
        bool Ignorado = false;
        // Set when the remembered pack size is doubtful. Fator then stays at 1, so a person has to
        // look at the item before the quantity can be relied on.
        bool Conferir = false;
        // Store units in one supplier unit. With 12, a line of 5 boxes becomes 60 units, and the
        // unit cost is divided by 60 too.
        Currency Fator = Currency(1);
    };

    // The XML is taken by value because the file path fills this same variable, and from there
    // both sources follow one route.
    bool importaNota(const QString& arquivo, QString xml, bool distribuido, TRetornoEntradaXml& retorno);
    // O fornecedor do emitente, achado ou cadastrado agora (0: sem documento
    // ou sem nome; -1: outra estação o cadastra e não terminou no prazo).
    int resolveFornecedor(const TEmit& emit, bool& cadastrado);
    // Must run inside the transaction that inserted the header, so that an entry is not stored
    // with only some of its items. It also adds to the counters in retorno, which makes a retry
    // start from cleared ones.
    void gravaItens(TQuorDB& db, const TNFe& nfe, int idEntrada, TRetornoEntradaXml& retorno);
    TCasamento casaItem(TQuorDB& db, IProdutoVinculoModel& vinculos, const QString& cnpj, const TProd& prod,
                        TRetornoEntradaXml& retorno);
    int idPorGTIN(TQuorDB& db, const QString& cean);
    // Configurações que a classe lê (usuário e terminal, dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa> Config;
};

// ---------------------------------------------------------------------------
// Importação

bool TEntradaXmlModel::importaNota(const QString& arquivo, QString xml, bool distribuido, TRetornoEntradaXml& retorno)
{
    limpaRetorno(retorno);
    // Sets the message and yields false, so a refusal is a single return. Whatever was already
    // filled in retorno, such as number, series and key, stays there for the caller to show which
    // document was refused.
    auto recusa = [&retorno](const QString& texto) {
        retorno.Mensagem = texto;
        return false;
    };
    if (arquivo.isEmpty() && xml.trimmed().isEmpty()) return recusa(QStringLiteral("Nada a importar: nem arquivo, nem XML."));
    // O XML é de terceiros: um arquivo grande demais não é lido inteiro.
    const QString textoGrande = QStringLiteral("O XML tem mais de %1 MB e não é uma NF-e: não foi lido.")
                                    .arg(EntradaXml::TamanhoMaximoXml / (1024 * 1024));
    if (!arquivo.isEmpty()) {
        const QFileInfo info(arquivo);
        if (!info.exists() || !info.isFile()) return recusa(QStringLiteral("Arquivo não encontrado."));
        // Compared in bytes on disk, before reading. The limit is applied again to the text below,
        // since XML may arrive without a file.
        if (info.size() > EntradaXml::TamanhoMaximoXml) return recusa(textoGrande);
        try {
            xml = LerArquivoXmlDFe(arquivo);
        } catch (const std::exception& e) {
            return recusa(QStringLiteral("Não foi possível ler o XML: ") + TextoErro(e));
        }
    }
    // Measured as UTF-8, which can be larger than the file was: an accented letter is one byte in
    // a Latin-1 file and two here.
    if (xml.toUtf8().size() > EntradaXml::TamanhoMaximoXml) return recusa(textoGrande);
    // antes da leitura completa: uma NF-e tem no máximo 990 itens
    if (ContarElementosXml(xml, QStringLiteral("det"), MaximoItensNFe) > MaximoItensNFe)
        return recusa(QStringLiteral("O XML tem mais de %1 itens, o máximo de uma NF-e: não foi importado.")
                          .arg(MaximoItensNFe));

    // O caminho dos documentos de fora: o texto lido uma vez, inteiro no
    // schema oficial (os números que vão ao estoque e ao custo na forma do
    // leiaute), a assinatura do fornecedor conferida na mesma árvore, e a
    // nota lida dela. A leitura não carrega DTD nem entidades externas e não
    // usa a rede.
    auto dox = std::make_unique<TDoxNFe>();
    // A borrowed pointer. The tree leaves arvore at release() and goes to dox, yet the signature
    // check further down still reads it through this pointer, so dox has to stay alive until then.
    // Null means the file did not hold an invoice.
    _xmlDoc* lida = nullptr;
    try {
        TArvoreDeFora arvore;
        if (const QString forma = DocumentoComum::LeNaFormaOficial(xml, TTipoArquivoDFe::NFe, arvore); !forma.isEmpty())
            return recusa(forma);
        // A file that passed the official form but holds something else, an event for instance,
        // skips this block. Count stays 0 and the refusal after the try explains it.
        if (DocumentoComum::TrazDocumento(arvore.get(), TTipoArquivoDFe::NFe)) {
            lida = arvore.get();
            const QString doArquivo = TextoDaRaiz(lida, xml);
            dox->NotasFiscais().CarregaDaArvore(arvore.release(), doArquivo);
        }
    } catch (const std::exception& e) {
        return recusa(QStringLiteral("Não foi possível ler o XML: ") + TextoErro(e));
    }
    if (dox->NotasFiscais().Count() == 0)
        return recusa(QStringLiteral("O arquivo não contém uma NF-e/NFC-e (evento ou XML de outro tipo)."));

    // One call imports one invoice, the first. Both names are references into dox, not copies, and
    // are used until the items are written.
    NotaFiscal& nota = dox->NotasFiscais().Items(0);
    const TNFe& nfe = nota.NFe();
    // The identification is filled before the remaining checks so that a refusal from here on can
    // still be shown with model, number, issuer and value.
    retorno.Modelo = nfe.Ide.mod;
    retorno.Serie = nfe.Ide.serie;
    retorno.NNF = nfe.Ide.nNF;
    retorno.RazaoEmitente = T(nfe.Emit.xNome, 60);
    retorno.VNF = nfe.Total.ICMSTot.vNF;
    retorno.Chave = NovoDoxTools()->ExtraiChave(nfe.infNFe.ID);

    if (retorno.Modelo != 55 && retorno.Modelo != 65)
        return recusa(QStringLiteral("Modelo %1 não é NF-e (55) nem NFC-e (65).").arg(retorno.Modelo));
    if (retorno.Chave.size() != 44) return recusa(QStringLiteral("XML sem chave de acesso válida."));
    // Without items there would be nothing to match or post, and the entry could never leave the
    // pending list.
    if (nfe.Det.Count() == 0) return recusa(QStringLiteral("O XML não tem itens — não há o que dar entrada."));

    // Só o documento que o fornecedor assinou entra, e a situação na SEFAZ
    // vem só da resposta ligada a ele (a chave e o digVal da assinatura
    // conferida): assinada por uma autorizadora, ou entregue por ela na
    // distribuição, é a palavra dela; sem isso é o que o arquivo diz, e a
    // entrada fica a confirmar pela consulta.
    const documento::TDocumentoConferido conferido = documento::ConfereDocumentoNaArvore(lida, documento::TTipoProprio::NFe);
    // An empty message is the sign of success. The digest, status and protocol used below all come
    // from this result and not from the fields of the parsed invoice.
    if (!conferido.Mensagem.isEmpty()) return recusa(conferido.Mensagem);
    // The invoice reader and the signature check each find a key in the tree. If they differ, the
    // data about to be stored is not the data the signature covers.
    if (conferido.Chave != retorno.Chave)
        return recusa(QStringLiteral("O documento lido do arquivo não é o que a assinatura conferiu: o arquivo não foi "
                                     "importado."));
    retorno.CStat = conferido.cStat;
    // Example: status 100 that no authority signed gives false for a file picked by the user, and
    // the entry is stored without status. The same XML through importaDistribuido gives true.
    // Status 0, no protocol at all, stays unconfirmed either way.
    retorno.Confirmada = conferido.cStat != 0 && (conferido.Confirmado || distribuido);
    // The status blocks the import even when unconfirmed: a file that itself says it is cancelled
    // is not worth storing. Codes without their own text here, 151 and 155 among them, reach the
    // default and are refused with the reason the file carries.
    switch (retorno.CStat) {
    case 0:
    case 100:
    case 150:
        break;
    case 101:
        return recusa(QStringLiteral("Esta nota está CANCELADA na SEFAZ."));
    case 110:
    case 301:
    case 302:
        return recusa(QStringLiteral("Esta nota está DENEGADA na SEFAZ."));
    default:
        return recusa(QStringLiteral("Situação %1 na SEFAZ: %2. Só entram 100 e 150 (ou XML sem protocolo).")
                          .arg(retorno.CStat)
                          .arg(conferido.xMotivo.trimmed()));
    }
    // From here the status can only be 0, 100 or 150, so zero is exactly the case of an XML
    // without a protocol.
    retorno.SemProtocolo = retorno.CStat == 0;
    const QString emitente = Tools->LimpaDoc(nfe.Emit.CNPJCPF);
    retorno.CNPJEmitente = emitente;
    const QString destinatario = Tools->LimpaDoc(nfe.Dest.CNPJCPF);
    // CNPJ comes first and CPF serves only when it is blank. Issuer, recipient and store go
    // through the same cleaning, so punctuation in the settings or in the XML does not affect the
    // comparisons.
    const QString loja = Tools->LimpaDoc(Tools->TextoVazio(Config->GetCNPJ()) ? Config->GetCPF() : Config->GetCNPJ());
    if (loja.isEmpty())
        return recusa(QStringLiteral("O CNPJ/CPF da loja não está preenchido na Configuração — sem ele não dá para saber "
                                     "se a nota é uma compra sua."));
    // Tested before the recipient, so an invoice the store issued to itself gets this explanation
    // instead of passing as a purchase.
    if (emitente == loja)
        return recusa(QStringLiteral("Esta nota foi emitida por VOCÊ: é documento seu de saída, e quem trata nota própria "
                                     "é a importação de XML da tela de NF."));
    if (destinatario.isEmpty())
        return recusa(QStringLiteral("O XML não traz destinatário, então não há como provar que a compra é sua."));
    if (destinatario != loja)
        return recusa(QStringLiteral("O destinatário desta nota é %1, e não a sua loja (%2): não é uma compra sua.")
                          .arg(destinatario, loja));

    TQuorDB db;
    // a entrada que já tem a chave (0: nenhuma), lida no que está confirmado
    auto entradaDaChave = [&db, &retorno]() {
        TQuorQuery& q = db.Query;
        const QString chave = Tools->LimpaDoc(retorno.Chave);
        // A key of another length cannot be stored, so it counts as not found without a query.
        if (chave.size() != 44) return 0;
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM ENTRADA_XML WHERE CHAVE = :CHAVE ORDER BY ID"));
        q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
        q.Open();
        const int existente = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        // Ending the read here matters on a retry: the next call starts a new transaction and can
        // see the entry another station has confirmed since.
        db.Conexao.Commit();
        return existente;
    };
    auto chaveCadastrada = [&recusa](int existente) {
        return recusa(QStringLiteral("Esta chave já está cadastrada (entrada nº %1). Exclua a entrada existente "
                                     "antes de importar de novo.")
                          .arg(existente));
    };
    // Erro do banco aqui sobe ao chamador.
    if (const int existente = entradaDaChave(); existente > 0) return chaveCadastrada(existente);
    // O cancelamento que a distribuição de DF-e já entregou (conferido lá) é
    // a palavra seguinte da SEFAZ sobre esta chave: a situação única da
    // chave (e, de bancos de antes dela, as linhas da distribuição).
    auto canceladaNaDistribuicao = [&db, &retorno]() {
        // Runs both outside and inside the writing transaction, and for that reason neither
        // commits nor rolls back; the caller does. RDB$DATABASE is Firebird's one-row table, so
        // the count is 1 when the condition holds and 0 when it does not.
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE ") +
                 EntradaXml::CondicaoChaveCancelada(QStringLiteral("CAST(:CHAVE AS VARCHAR(44))")) +
                 QStringLiteral("\n  OR EXISTS (SELECT 1 FROM DFE WHERE CHAVE = :CHAVE AND (TPEVENTO IN (110111, 110112)\n"
                                "  OR (TIPO IN (1, 2) AND SITUACAO = 3)))"));
        q.ParamByName(QStringLiteral("CHAVE")).SetString(Tools->LimpaDoc(retorno.Chave));
        q.Open();
        const bool cancelada = q.Fields(0).AsInteger() > 0;
        q.Close();
        return cancelada;
    };
    auto recusaCancelada = [&recusa]() {
        return recusa(QStringLiteral("Esta nota está CANCELADA na SEFAZ: o cancelamento dela chegou pela "
                                     "distribuição de DF-e (tela Utilidades DANFE)."));
    };
    {
        // This first look comes before the supplier is resolved, so a cancelled invoice does not
        // leave a new supplier behind. It is repeated under the key's lock, since a cancellation
        // may arrive between the two.
        const bool cancelada = canceladaNaDistribuicao();
        db.Conexao.Commit();
        if (cancelada) return recusaCancelada();
    }
    // Done before the entry's transaction opens. A supplier registered here is not undone if the
    // entry then fails, which is why its id and flag survive the cleanup in the catch below.
    retorno.IDFornecedor = resolveFornecedor(nfe.Emit, retorno.FornecedorCadastrado);
    // The negative value is an internal signal and is put back to 0 before returning. Zero itself
    // is no refusal: the invoice goes in with no supplier and the final message warns about it.
    if (retorno.IDFornecedor < 0) {
        retorno.IDFornecedor = 0;
        return recusa(QStringLiteral("Outra estação está cadastrando o fornecedor desta nota (%1) agora e ainda não "
                                     "terminou. Nada foi gravado aqui: importe de novo em instantes.")
                          .arg(emitente));
    }

    // Outra estação gravando a mesma chave agora (ainda sem confirmar): espera
    // a gravação dela terminar. Confirmada, a nota dela fica e esta diz qual
    // é; desfeita, esta grava.
    TEsperaConflito espera;
    // A turn is a complete attempt, from locking the key to writing the last item. Leaving the try
    // by an exception undoes the transaction, so the next turn repeats everything and depends on
    // nothing from the previous one.
    for (;;) {
        try {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            // A linha da chave antes de tudo: o cancelamento que a distribuição
            // grava agora em outra estação ou já está confirmado e é visto
            // aqui, ou vem depois e marca esta compra.
            EntradaXml::TravaChaveNaTransacao(db, retorno.Chave);
            if (canceladaNaDistribuicao()) {
                // Undone and not confirmed, so the key row that the lock may just have inserted
                // does not remain for a purchase that was refused.
                transacao.Desfaz();
                return recusaCancelada();
            }
            q.SetSQL(QStringLiteral(
                "INSERT INTO ENTRADA_XML\n"
                "  (ID_FORNECEDOR, CHAVE, MODELO, SERIE, NNF, CNPJ_EMIT, IE_EMIT, RAZAO_EMIT, NATOP, DATA_EMISSAO,\n"
                "   DATA_ENTRADA, VPROD, VDESC, VFRETE, VSEG, VOUTRO, VIPI, VICMSST, VNF, XML, IMPORTADO,\n"
                "   DATA_CADASTRO, HORA_CADASTRO, DIGVAL, CSTAT, NPROT, XMOTIVO, DATA_AUTORIZACAO)\n"
                "VALUES\n"
                "  (:ID_FORNECEDOR, :CHAVE, :MODELO, :SERIE, :NNF, :CNPJ_EMIT, :IE_EMIT, :RAZAO_EMIT, :NATOP, :DATA_EMISSAO,\n"
                "   :DATA_ENTRADA, :VPROD, :VDESC, :VFRETE, :VSEG, :VOUTRO, :VIPI, :VICMSST, :VNF, :XML, FALSE,\n"
                "   :DATA_CADASTRO, :HORA_CADASTRO, :DIGVAL, :CSTAT, :NPROT, :XMOTIVO, :DATA_AUTORIZACAO)\n"
                "RETURNING(ID)"));
            auto par = [&q](const char* nome) -> TParametro& { return q.ParamByName(QString::fromLatin1(nome)); };
            // Stored as NULL when unresolved, since 0 is not the id of a supplier.
            if (retorno.IDFornecedor >= 1) par("ID_FORNECEDOR").SetInteger(retorno.IDFornecedor);
            else par("ID_FORNECEDOR").Clear();
            par("CHAVE").SetString(retorno.Chave);
            par("MODELO").SetInteger(retorno.Modelo);
            par("SERIE").SetInteger(retorno.Serie);
            par("NNF").SetInteger(retorno.NNF);
            par("CNPJ_EMIT").SetString(emitente);
            par("IE_EMIT").SetString(SomenteDigitos(nfe.Emit.IE).left(20));
            par("RAZAO_EMIT").SetString(retorno.RazaoEmitente);
            par("NATOP").SetString(T(nfe.Ide.natOp, 60));
            DataOuNula(par("DATA_EMISSAO"), nfe.Ide.dEmi);
            DataOuNula(par("DATA_ENTRADA"), nfe.Ide.dSaiEnt);
            // The header takes the totals the invoice declares; they are not recomputed from the
            // items. The items keep their own shares, and the cost is worked out from those.
            const TICMSTot& tot = nfe.Total.ICMSTot;
            par("VPROD").SetCurrency(tot.vProd);
            par("VDESC").SetCurrency(tot.vDesc);
            par("VFRETE").SetCurrency(tot.vFrete);
            par("VSEG").SetCurrency(tot.vSeg);
            par("VOUTRO").SetCurrency(tot.vOutro);
            par("VIPI").SetCurrency(tot.vIPI);
            par("VICMSST").SetCurrency(tot.vST);
            par("VNF").SetCurrency(tot.vNF);
            TextoOuNulo(par("XML"), nota.XMLAtual());
            // A situação na SEFAZ só quando é a palavra dela; senão fica a confirmar.
            TextoOuNulo(par("DIGVAL"), conferido.Digest.left(60));
            // The unconfirmed entry gets four NULLs, whatever the file claimed, and the list shows
            // it as "A confirmar". The digest is stored in both cases, because gravaConsulta needs
            // it to tell whether SEFAZ's answer is about this very version.
            if (retorno.Confirmada) {
                par("CSTAT").SetInteger(retorno.CStat);
                TextoOuNulo(par("NPROT"), DocumentoComum::ProtocoloLimpo(conferido.nProt));
                TextoOuNulo(par("XMOTIVO"), conferido.xMotivo.trimmed().left(255));
                if (conferido.Registro.isValid()) par("DATA_AUTORIZACAO").SetDateTime(conferido.Registro);
                else par("DATA_AUTORIZACAO").Clear();
            } else {
                par("CSTAT").Clear();
                par("NPROT").Clear();
                par("XMOTIVO").Clear();
                par("DATA_AUTORIZACAO").Clear();
            }
            NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            q.Open();
            // The id is needed at once by the items. If one of them fails, the catch clears it, so
            // the caller is not left holding the id of an entry that was undone.
            retorno.ID = q.Fields(0).AsInteger();
            q.Close();
            gravaItens(db, nfe, retorno.ID, retorno);
            transacao.Confirma();
            break;
        } catch (const std::exception& e) {
            // The item counters belong to the failed attempt and must go: an invoice of 10 linked
            // items retried once would otherwise report 20. The header data is still true and is
            // put back field by field, so a new header field in the structure has to join this
            // list.
            const TRetornoEntradaXml cabecalho = retorno;
            limpaRetorno(retorno);
            retorno.Modelo = cabecalho.Modelo;
            retorno.Serie = cabecalho.Serie;
            retorno.NNF = cabecalho.NNF;
            retorno.Chave = cabecalho.Chave;
            retorno.CStat = cabecalho.CStat;
            retorno.SemProtocolo = cabecalho.SemProtocolo;
            retorno.Confirmada = cabecalho.Confirmada;
            retorno.CNPJEmitente = cabecalho.CNPJEmitente;
            retorno.RazaoEmitente = cabecalho.RazaoEmitente;
            retorno.IDFornecedor = cabecalho.IDFornecedor;
            retorno.FornecedorCadastrado = cabecalho.FornecedorCadastrado;
            retorno.VNF = cabecalho.VNF;
            // Outra estação gravou a mesma chave entre a conferência e esta
            // gravação: a nota dela fica, e esta diz qual é (a transação daqui
            // já foi desfeita). Ainda gravando (sem confirmar) a nota ou o
            // cancelamento dela, espera por ela e refaz tudo.
            if (EntradaXml::ConflitoNaChave(e)) {
                int existente = 0;
                // A failure in this lookup is treated as "not there yet". The code then waits and
                // tries again within the deadline instead of replacing the conflict with a second
                // error.
                try {
                    existente = entradaDaChave();
                } catch (const std::exception&) {
                    existente = 0;
                }
                if (existente > 0) return chaveCadastrada(existente);
                // The deadline belongs to the whole wait and not to one turn, as espera is created
                // before the loop. Once it is over nothing has been written, and the user is asked
                // to repeat the import.
                if (espera.NoPrazo()) {
                    espera.Pausa();
                    continue;
                }
                return recusa(QStringLiteral("Outra estação está gravando esta mesma nota (chave %1) agora e ainda não "
                                             "terminou. Nada foi gravado aqui: importe de novo em instantes.")
                                  .arg(retorno.Chave));
            }
            // Other write failures come back as a message with false. Database errors in the
            // lookups before the loop are not caught and reach the caller as exceptions, so
            // callers have to handle both.
            return recusa(QStringLiteral("Falha ao gravar a nota de entrada: ") + TextoErro(e));
        }
    }

    // The counts in the message need not add up to the items. An ignored item that has a link
    // counts under both "vínculo" and ignored, while an ignored item without a match counts only
    // as ignored.
    retorno.Itens = nfe.Det.Count();
    retorno.Sucesso = true;
    retorno.Mensagem = QStringLiteral("Nota %1, série %2, de %3: %4 item(ns) — %5 por vínculo, %6 por código de barras, "
                                      "%7 pendente(s).")
                           .arg(retorno.NNF)
                           .arg(retorno.Serie)
                           .arg(retorno.RazaoEmitente)
                           .arg(retorno.Itens)
                           .arg(retorno.PorVinculo)
                           .arg(retorno.PorCodigoBarras)
                           .arg(retorno.Pendentes);
    if (retorno.Conferir >= 1)
        retorno.Mensagem += QStringLiteral(" %1 item(ns) para CONFERIR: o fornecedor mudou a embalagem e o fracionamento "
                                           "não foi reaplicado.")
                                .arg(retorno.Conferir);
    if (retorno.Ignorados >= 1)
        retorno.Mensagem += QStringLiteral(" %1 item(ns) entraram IGNORADOS: CFOP que não é de compra, ou item que você já "
                                           "ignorou antes deste fornecedor.")
                                .arg(retorno.Ignorados);
    // The two supplier remarks exclude each other. A supplier that already existed produces
    // neither.
    if (retorno.FornecedorCadastrado)
        retorno.Mensagem += QStringLiteral(" Fornecedor cadastrado automaticamente pelos dados do XML.");
    else if (retorno.IDFornecedor == 0)
        retorno.Mensagem += QStringLiteral(" ATENÇÃO: não foi possível resolver o fornecedor — a nota entrou sem ele.");
    if (retorno.SemProtocolo) retorno.Mensagem += QStringLiteral(" O XML veio SEM protocolo de autorização.");
    if (!retorno.Confirmada)
        retorno.Mensagem += QStringLiteral(" A autorização desta nota na SEFAZ AINDA NÃO ESTÁ CONFIRMADA: o XML não traz a "
                                           "resposta assinada pela SEFAZ. Use \"Consultar SEFAZ\" na lista de entradas "
                                           "para confirmar.");
    return true;
}

int TEntradaXmlModel::resolveFornecedor(const TEmit& dadosEmit, bool& cadastrado)
{
    // Becomes true only when the record is saved by this call, not when the supplier was found or
    // another station registered it first.
    cadastrado = false;
    const QString doc = Tools->LimpaDoc(dadosEmit.CNPJCPF);
    if (doc.isEmpty()) return 0;
    // O fornecedor já confirmado com este documento (0: nenhum).
    auto procura = [&doc]() {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        // Both parameters start as NULL and only the one that fits the document is filled. In SQL
        // a comparison with NULL is not true, so the empty side matches nobody instead of matching
        // suppliers without a CPF or CNPJ. With duplicates the lowest id wins.
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM FORNECEDORES WHERE CNPJ = :CNPJ OR CPF = :CPF ORDER BY ID"));
        q.ParamByName(QStringLiteral("CNPJ")).Clear();
        q.ParamByName(QStringLiteral("CPF")).Clear();
        // Fourteen characters go to the CNPJ; the call below lets through only that length or up
        // to eleven, so the rest here is a CPF.
        if (doc.size() == 14) q.ParamByName(QStringLiteral("CNPJ")).SetString(doc);
        else q.ParamByName(QStringLiteral("CPF")).SetString(doc);
        q.Open();
        const int id = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        db.Conexao.Commit();
        return id;
    };
    // A document of 12 or 13 characters is neither a CNPJ nor a CPF. It is not searched and,
    // further down, not registered either: the result is 0.
    if (doc.size() == 14 || doc.size() <= 11) {
        if (const int id = procura(); id > 0) return id;
    }
    // Não achou: cadastra pelos dados do emitente.
    if (dadosEmit.xNome.trimmed().isEmpty()) return 0;
    auto f = NovoFornecedor();
    if (doc.size() == 14) f->SetCNPJ(doc);
    else if (doc.size() > 11) return 0;
    else f->SetCPF(doc);
    const TEndereco& e = dadosEmit.EnderEmit;
    f->SetINDIEDEST(1);
    f->SetIE(SomenteDigitos(dadosEmit.IE));
    f->SetRAZAO(T(dadosEmit.xNome, 60));
    f->SetFANTASIA(T(dadosEmit.xNome, 60));
    f->SetLOGRADOURO(T(e.xLgr, 60));
    f->SetNUMERO(T(e.nro, 60));
    f->SetCOMPLEMENTO(T(e.xCpl, 60));
    f->SetBAIRRO(T(e.xBairro, 60));
    f->SetMUNICIPIO(T(e.xMun, 60));
    f->SetCOD_MUNIC(e.cMun);
    f->SetUF(e.UF.trimmed());
    f->SetCEP(e.CEP);
    f->SetTEL1(SomenteDigitos(e.fone));
    f->SetTEL2(QString());
    f->SetEMAIL(QString());
    f->SetOBS(QStringLiteral("Cadastrado pela entrada de XML no estoque."));
    f->SetATIVO(true);
    // Outra estação cadastrando o mesmo fornecedor agora (a mesma nota
    // importada nas duas): o cadastro dela só aparece aqui quando ela
    // confirma. Espera por ele, dentro do prazo; desfeito o dela, este
    // cadastra. Passado o prazo, -1: a nota não entra sem o fornecedor.
    TEsperaConflito espera;
    // Counts from the start of the latest save, so the time the save itself spent blocked is part
    // of the interval between attempts.
    QElapsedTimer desdeTentativa;
    for (;;) {
        int id = 0;
        try {
            desdeTentativa.start();
            // A save that declines without an exception gives 0, and the invoice is stored without
            // a supplier. Only the collision with another station leads to the wait below.
            if (!NovoFornecedorModel()->DefinirOperacao(1).DefinirFornecedor(f).salvar(id) || id <= 0) return 0;
            cadastrado = true;
            return id;
        } catch (const std::exception& erro) {
            // The duplicate is recognised by the Firebird code or, when the exception is of
            // another type or lacks that code, by the constraint's name in the message. Renaming
            // the constraint in the database would disable the second test. Any other error goes
            // up.
            const auto* banco = dynamic_cast<const EBanco*>(&erro);
            const bool repetido = (banco && banco->TemCodigo(CodigoFirebird::ViolacaoUnica)) ||
                                  TextoErro(erro).contains(QLatin1String("UNQ_FORNECEDORES_CNPJ_CPF_IE"), Qt::CaseInsensitive);
            if (!repetido) throw;
        }
        // Um novo cadastro só depois de uma pausa: enquanto a outra estação
        // não termina, cada tentativa esbarra de novo no cadastro dela.
        do {
            // Searches at least once after a failed save, then keeps searching until 250 ms have
            // passed since that save began. The other station's supplier is used as soon as it is
            // confirmed; if it was undone, the outer loop saves again. Past the deadline the
            // answer is -1.
            if (const int outro = procura(); outro > 0) return outro;
            if (!espera.NoPrazo()) return -1;
            espera.Pausa();
        } while (desdeTentativa.elapsed() < 250);
    }
}

int TEntradaXmlModel::idPorGTIN(TQuorDB& db, const QString& cean)
{
    // Invalid codes are not searched, so a supplier's internal number placed in the barcode field
    // does not match a product by chance.
    const QString ean = LimpaGTIN(cean);
    if (ean.isEmpty() || !NovoDoxTools()->ValidaGTIN(ean, false)) return 0;
    // The second query is used because db.Query holds the prepared INSERT of gravaItens, which
    // would be lost if another SQL were set on it between two items.
    TQuorQuery& q = db.Query2;
    // The code may sit in either barcode column of the product. If several products share it, the
    // oldest id is taken, so repeated imports give the same result.
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM PRODUTOS WHERE CEAN = :EAN OR CBARRA = :EAN ORDER BY ID"));
    q.ParamByName(QStringLiteral("EAN")).SetString(ean);
    q.Open();
    const int id = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

TEntradaXmlModel::TCasamento TEntradaXmlModel::casaItem(TQuorDB& db, IProdutoVinculoModel& vinculos,
                                                        const QString& cnpj, const TProd& prod,
                                                        TRetornoEntradaXml& retorno)
{
    TCasamento c;
    // The remembered choice is consulted only when the CFOP has not already settled it. Matching
    // continues for ignored items, so the product is on the row if someone later stops ignoring
    // it.
    c.Ignorado = EntradaXml::CfopNaoCompra(prod.CFOP) || vinculos.ignorado(cnpj, prod.cProd);
    if (c.Ignorado) ++retorno.Ignorados;

    int idProduto = 0;
    Currency fator(1);
    Currency precoGuardado;
    QString unidadeGuardada;
    // The supplier's own code is the first choice, ahead of the barcode, because a link also
    // remembers how many store units come in the supplier's unit.
    if (vinculos.buscaVinculo(cnpj, prod.cProd, idProduto, fator, precoGuardado, unidadeGuardada)) {
        c.IDProduto = idProduto;
        ++retorno.PorVinculo;
        // With a factor of 1 there is no pack conversion to doubt, so unit and price are not
        // compared.
        if (fator != Currency(1)) {
            const double precoItem = prod.vUnCom;
            // Both units are normalised and cut to six characters, the form in which the unit is
            // stored, so letter case alone does not raise a doubt.
            if (T(prod.uCom, 6) != T(unidadeGuardada, 6)) {
                c.Conferir = true;
            } else if (precoGuardado > Currency() && precoItem > 0) {
                // O fornecedor passou a cobrar pela embalagem o preço de uma
                // unidade da loja: a embalagem mudou, o fator não vale mais.
                const double razao = precoItem / precoGuardado.ParaDouble();
                // Example: factor 12 and a remembered price of 120.00 per box. If the line now
                // costs 10.00, the ratio is 0.083, equal to 1/12, and the item goes to review. The
                // 20% margin catches prices from about 8.00 to 12.00; a discount to 60.00 gives
                // 0.5 and keeps the factor.
                const double umaUnidade = 1.0 / fator.ParaDouble();
                c.Conferir = std::fabs(razao - umaUnidade) <= 0.2 * umaUnidade;
            }
            // When in doubt the factor is left out: 5 units of the supplier enter as 5 and not as
            // 60 until someone checks the item.
            if (!c.Conferir) c.Fator = fator;
        }
        // Ignored items are left out of this count, as they do not reach the stock, but the flag
        // is still written on their row.
        if (c.Conferir && !c.Ignorado) ++retorno.Conferir;
        return c;
    }

    // Reached only without a link. A barcode match says which product it is but nothing about pack
    // size, so the factor stays at 1.
    c.IDProduto = idPorGTIN(db, prod.cEAN);
    if (c.IDProduto > 0) {
        ++retorno.PorCodigoBarras;
        // Lembra na hora: o próximo item ou a próxima nota do fornecedor casa pelo vínculo.
        vinculos.grava(cnpj, prod.cProd, prod.cEAN, prod.xProd, c.IDProduto);
    } else if (!c.Ignorado) {
        // The same definition of pending that the list and the stock check use in SQL: no product
        // and not ignored.
        ++retorno.Pendentes;
    }
    return c;
}

void TEntradaXmlModel::gravaItens(TQuorDB& db, const TNFe& nfe, int idEntrada, TRetornoEntradaXml& retorno)
{
    auto vinculos = NovoProdutoVinculoModel();
    const QString cnpj = retorno.CNPJEmitente;
    TQuorQuery& q = db.Query;
    // The statement is set once and only the parameters change per item. That holds as long as
    // nothing called inside the loop sets SQL on db.Query.
    q.SetSQL(QStringLiteral(
        "INSERT INTO ENTRADA_XML_ITENS\n"
        "  (ID_ENTRADA, NITEM, CPROD_EXT, CEAN_EXT, XPROD_EXT, NCM, CEST, CFOP, UCOM_EXT, QCOM_EXT, VUNCOM_EXT,\n"
        "   VPROD, VDESC, VFRETE, VSEG, VOUTRO, VIPI, VICMSST, ID_PRODUTO, IGNORADO, FATOR, QTD, CUSTO, CONFERIR)\n"
        "VALUES\n"
        "  (:ID_ENTRADA, :NITEM, :CPROD_EXT, :CEAN_EXT, :XPROD_EXT, :NCM, :CEST, :CFOP, :UCOM_EXT, :QCOM_EXT,\n"
        "   :VUNCOM_EXT, :VPROD, :VDESC, :VFRETE, :VSEG, :VOUTRO, :VIPI, :VICMSST, :ID_PRODUTO, :IGNORADO, :FATOR,\n"
        "   :QTD, :CUSTO, :CONFERIR)"));
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& det = nfe.Det.Items(i);
        const TProd& p = det.Prod;
        // Matching comes first because quantity and cost both depend on the factor it returns.
        const TCasamento c = casaItem(db, *vinculos, cnpj, p, retorno);
        // A stored factor of zero or less would wipe out the quantity, so it is replaced by 1.
        const Currency fator = c.Fator > Currency() ? c.Fator : Currency(1);
        // From here on quantities are in store units: 5 boxes with factor 12 give 60, and the cost
        // is per one of those 60. The supplier's own quantity is kept beside it in QCOM_EXT.
        const Currency qtd = p.qCom * fator;
        const Currency vIPI = det.Imposto.IPI.vIPI;
        const Currency vICMSST = det.Imposto.ICMS.vICMSST;
        const Currency custo =
            EntradaXml::CustoUnitario(p.vProd, p.vDesc, p.vFrete, p.vSeg, p.vOutro, vIPI, vICMSST, qtd);

        auto par = [&q](const char* nome) -> TParametro& { return q.ParamByName(QString::fromLatin1(nome)); };
        par("ID_ENTRADA").SetInteger(idEntrada);
        // Falls back to the position in the list, counted from 1, when the item has no number.
        // Posting follows this order.
        par("NITEM").SetInteger(p.nItem > 0 ? p.nItem : i + 1);
        par("CPROD_EXT").SetString(T(p.cProd, 60));
        par("CEAN_EXT").SetString(LimpaGTIN(p.cEAN).left(14));
        par("XPROD_EXT").SetString(T(p.xProd, 120));
        par("NCM").SetString(SomenteDigitos(p.NCM).left(8));
        par("CEST").SetString(SomenteDigitos(p.CEST).left(7));
        par("CFOP").SetString(SomenteDigitos(p.CFOP).left(4));
        par("UCOM_EXT").SetString(T(p.uCom, 6));
        par("QCOM_EXT").SetCurrency(p.qCom);
        // Rounded to what Currency holds. The cost does not suffer from it, because it is computed
        // from the line total and the quantity, not from this unit price.
        par("VUNCOM_EXT").SetCurrency(Currency::DeDouble(p.vUnCom));
        par("VPROD").SetCurrency(p.vProd);
        par("VDESC").SetCurrency(p.vDesc);
        par("VFRETE").SetCurrency(p.vFrete);
        par("VSEG").SetCurrency(p.vSeg);
        par("VOUTRO").SetCurrency(p.vOutro);
        par("VIPI").SetCurrency(vIPI);
        par("VICMSST").SetCurrency(vICMSST);
        // NULL, and not 0, marks the missing product: the pending counts and the stock check test
        // for IS NULL.
        if (c.IDProduto >= 1) par("ID_PRODUTO").SetInteger(c.IDProduto);
        else par("ID_PRODUTO").Clear();
        par("IGNORADO").SetBoolean(c.Ignorado);
        par("FATOR").SetCurrency(fator);
        par("QTD").SetCurrency(qtd);
        par("CUSTO").SetCurrency(custo);
        par("CONFERIR").SetBoolean(c.Conferir);
        q.ExecSQL();
    }
}

// ---------------------------------------------------------------------------
// Estoque

bool TEntradaXmlModel::adicionaEstoque(int id)
{
    if (id <= 0) return false;
    const QString metodo = QStringLiteral("adicionaEstoque");
    // Doubles as the result: empty means the posting went through, any text means refusal. It is
    // shown only after the transaction has ended, so no row stays locked while the user reads it.
    QString aviso;
    int linhaAviso = 0;
    // Collected during the transaction and written after the commit, so a posting that is rolled
    // back leaves no trace in the audit.
    QList<TAuditoriaEstoque> auditoria;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT NNF, COALESCE(IMPORTADO, FALSE) IMPORTADO FROM ENTRADA_XML WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        const int nnf = achou ? q.Fields(0).AsInteger() : 0;
        const bool importado = achou && q.Fields(1).AsBoolean();
        q.Close();
        // Runs a query with the single parameter :ID and returns its first column. Most uses are
        // counts, but one asks for a status code. It reuses q, so no cursor may be open on q when
        // it is called.
        auto conta = [&q, id](const QString& sql) {
            q.SetSQL(sql);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            const int n = q.Fields(0).AsInteger();
            q.Close();
            return n;
        };
        // Assigned inside the conditions below so that the count which caused a refusal can be
        // quoted in its message.
        int n = 0;
        if (!achou) {
            aviso = QStringLiteral("Esta entrada não foi encontrada!");
            linhaAviso = __LINE__;
        } else if (importado) {
            aviso = QStringLiteral("Esta nota JÁ deu entrada no estoque. Para lançar de novo, estorne antes.");
            linhaAviso = __LINE__;
        } else if (const int cStat = conta(QStringLiteral("SELECT CASE WHEN ") +
                                           EntradaXml::CondicaoChaveCancelada(QStringLiteral("E.CHAVE")) +
                                           QStringLiteral(" THEN 101 ELSE COALESCE(E.CSTAT, 0) END\n"
                                                          "FROM ENTRADA_XML E WHERE E.ID = :ID"));
                   NaoVale(cStat)) {
            // The key row wins over the entry here: an entry still holding CSTAT 100 whose key is
            // marked cancelled is read as 101 and stops at this point.
            aviso = QStringLiteral("A SEFAZ diz que esta nota está %1 (cStat %2): ela não dá entrada no estoque.")
                        .arg(EntradaXml::SituacaoSefaz(cStat).toUpper())
                        .arg(cStat);
            linhaAviso = __LINE__;
        } else if (conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE ID = :ID AND DIGVAL_AUTORIZADO IS NOT "
                                        "NULL")) > 0) {
            aviso = QStringLiteral("A SEFAZ autorizou OUTRO conteúdo com a chave desta nota: o XML desta entrada não é o "
                                   "documento autorizado, e ele não dá entrada no estoque. Exclua esta entrada e importe "
                                   "o XML autorizado (peça ao fornecedor, ou baixe pela distribuição de DF-e).");
            linhaAviso = __LINE__;
        } else if ((n = conta(QStringLiteral("SELECT COUNT(*) QTD FROM ENTRADA_XML_ITENS\n"
                                             "WHERE ID_ENTRADA = :ID AND ID_PRODUTO IS NULL\n"
                                             "  AND COALESCE(IGNORADO, FALSE) = FALSE"))) >= 1) {
            // One undecided item blocks the whole invoice, because the entry is posted once and as
            // a whole.
            aviso = QStringLiteral("Ainda há %1 item(ns) sem produto vinculado. Vincule, cadastre ou ignore cada um antes "
                                   "de dar entrada no estoque.")
                        .arg(n);
            linhaAviso = __LINE__;
        } else if (conta(QStringLiteral("SELECT COUNT(*) QTD FROM ENTRADA_XML_ITENS\n"
                                        "WHERE ID_ENTRADA = :ID AND ID_PRODUTO IS NOT NULL\n"
                                        "  AND COALESCE(IGNORADO, FALSE) = FALSE")) == 0) {
            // Needed apart from the previous test: an invoice with nothing but ignored items has
            // no pending ones, and would otherwise be marked as posted without moving anything.
            aviso = QStringLiteral("Todos os itens desta nota estão ignorados — não há o que dar entrada.");
            linhaAviso = __LINE__;
        } else if ((n = conta(QStringLiteral("SELECT COUNT(*) QTD FROM ENTRADA_XML_ITENS I\n"
                                             "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                             "WHERE I.ID_ENTRADA = :ID AND COALESCE(I.IGNORADO, FALSE) = FALSE\n"
                                             "  AND COALESCE(I.CUSTO, 0) > COALESCE(P.VENDA, 0)"))) >= 1) {
            // The cost is per store unit, so it compares directly with the sale price. A product
            // without a price counts as 0 and is refused as soon as the item has a cost; cost
            // equal to price passes.
            aviso = QStringLiteral("%1 item(ns) com CUSTO maior que o preço de VENDA do produto. Use o \"Ajustar venda "
                                   "pela margem\" antes de dar entrada.")
                        .arg(n);
            linhaAviso = __LINE__;
        } else {
            // A entrada é tomada antes de tocar nos produtos: de duas estações
            // lançando a mesma nota, só uma acha a entrada ainda a lançar.
            // A nota que a SEFAZ cancelou, negou ou autorizou com outro
            // conteúdo no meio tempo (outra estação, a distribuição) também
            // não é tomada.
            q.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET IMPORTADO = TRUE, DATA_IMPORTACAO = :DATA_IMPORTACAO,\n"
                                    "  HORA_IMPORTACAO = :HORA_IMPORTACAO, ID_USUARIO = :ID_USUARIO\n"
                                    "WHERE ID = :ID AND COALESCE(IMPORTADO, FALSE) = FALSE\n"
                                    "  AND COALESCE(CSTAT, 0) NOT IN (101, 151, 155, 110, 301, 302, 303)\n"
                                    "  AND DIGVAL_AUTORIZADO IS NULL AND NOT ") +
                     EntradaXml::CondicaoChaveCancelada(QStringLiteral("ENTRADA_XML.CHAVE")) +
                     QStringLiteral("\nRETURNING ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            // Works without a Config, recording user 0.
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
            // O dia da entrada no estoque é o do estado da empresa.
            NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_IMPORTACAO"), QStringLiteral("HORA_IMPORTACAO"));
            const bool tomou = Toma(q);
            if (!tomou) {
                // The update does not say why it took nothing, so the row is read again. If
                // SEFAZ's status explains it, that is reported; otherwise the entry is taken as
                // already posted, which includes the case of another station posting it at this
                // moment.
                const bool semValer =
                    conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML E WHERE E.ID = :ID AND (E.DIGVAL_AUTORIZADO "
                                         "IS NOT NULL OR E.CSTAT IN (101, 151, 155, 110, 301, 302, 303) OR ") +
                          EntradaXml::CondicaoChaveCancelada(QStringLiteral("E.CHAVE")) + QStringLiteral(")")) > 0;
                aviso = semValer ? QStringLiteral("A SEFAZ acabou de dizer que esta nota não vale (veja a coluna SEFAZ "
                                                  "da lista): ela não dá entrada no estoque.")
                                 : QStringLiteral("Esta nota JÁ deu entrada no estoque. Para lançar de novo, estorne "
                                                  "antes.");
                linhaAviso = __LINE__;
            } else {
                // Item order matters when a product appears twice. The quantities add up, but the
                // cost is replaced each time: 10 units at 5.00 followed by 20 at 6.00 leave 30
                // more in stock and a cost of 6.00.
                q.SetSQL(QStringLiteral("SELECT I.ID_PRODUTO, I.QTD, I.CUSTO, P.CPROD, P.XPROD\n"
                                        "FROM ENTRADA_XML_ITENS I\n"
                                        "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                        "WHERE I.ID_ENTRADA = :ID AND COALESCE(I.IGNORADO, FALSE) = FALSE\n"
                                        "ORDER BY I.NITEM, I.ID"));
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.Open();
                // The items cursor stays open on q during the loop, so the product update needs
                // the second query.
                TQuorQuery& u = db.Query2;
                u.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = COALESCE(ESTOQUE, 0) + :QTD, CUSTO = :CUSTO,\n"
                                        "  DATA_ALTERACAO = CURRENT_DATE, HORA_ALTERACAO = CURRENT_TIME,\n"
                                        "  VERSAO = VERSAO + 1\n"
                                        "WHERE ID = :ID\n"
                                        "RETURNING OLD.ESTOQUE, OLD.CUSTO, NEW.ESTOQUE, NEW.CUSTO"));
                // The balance is changed by the UPDATE itself and not computed here, so movements
                // made by other stations are not overwritten.
                for (q.First(); !q.Eof(); q.Next()) {
                    u.ParamByName(QStringLiteral("QTD")).SetCurrency(q.Fields(1).AsCurrency());
                    u.ParamByName(QStringLiteral("CUSTO")).SetCurrency(q.Fields(2).AsCurrency());
                    u.ParamByName(QStringLiteral("ID")).SetInteger(q.Fields(0).AsInteger());
                    u.ExecSQL();
                    auto texto = [](Currency estoque, Currency custo) {
                        return QStringLiteral("Estoque: %1 / Custo: %2").arg(Valor4(estoque), Valor4(custo));
                    };
                    auditoria << TAuditoriaEstoque{
                        QStringLiteral("ESTOQUE E CUSTO"),
                        texto(u.Fields(0).AsCurrency(), u.Fields(1).AsCurrency()),
                        texto(u.Fields(2).AsCurrency(), u.Fields(3).AsCurrency()),
                        QStringLiteral("Entrada de XML no estoque: nota %1 (entrada nº %2) - produto %3 - %4")
                            .arg(nnf)
                            .arg(id)
                            .arg(q.Fields(3).AsString().trimmed(), q.Fields(4).AsString().trimmed())};
                    u.Close();
                }
                q.Close();
            }
        }
        // On a refusal nothing is confirmed and the transaction is undone when it goes out of
        // scope.
        if (aviso.isEmpty()) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, metodo, __LINE__, QStringLiteral("Erro ao dar entrada no estoque!"),
                        TextoErro(e));
    }
    if (!aviso.isEmpty()) {
        Aviso(metodo, linhaAviso, aviso);
        return false;
    }
    // The stock is already committed here, so a failure while auditing does not take it back.
    auto registro = NovoAuditoriaModel();
    for (const TAuditoriaEstoque& a : auditoria)
        registro->registra(QStringLiteral("PRODUTOS"), a.Campo, a.Antigo, a.Novo, a.Identificacao);
    return true;
}

bool TEntradaXmlModel::estornaEstoque(int id)
{
    // Does not look at the SEFAZ status on purpose of the rule, since a cancelled invoice is
    // precisely one whose goods have to leave the stock. Quantities are reversed; the product's
    // cost stays as the posting left it.
    if (id <= 0) return false;
    const QString metodo = QStringLiteral("estornaEstoque");
    QString aviso;
    int linhaAviso = 0;
    QList<TAuditoriaEstoque> auditoria;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT NNF, COALESCE(IMPORTADO, FALSE) IMPORTADO FROM ENTRADA_XML WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        const int nnf = achou ? q.Fields(0).AsInteger() : 0;
        q.Close();
        // Also the answer when another station is reversing the same entry: in both cases this
        // call has nothing left to undo.
        const QString naoEntrou =
            QStringLiteral("Esta nota ainda não deu entrada no estoque — não há o que estornar.");
        bool tomou = false;
        if (!achou) {
            aviso = QStringLiteral("Esta entrada não foi encontrada!");
            linhaAviso = __LINE__;
        } else {
            // Tomada condicional, como no lançamento: o estorno acontece uma vez só.
            q.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET IMPORTADO = FALSE, DATA_IMPORTACAO = NULL,\n"
                                    "  HORA_IMPORTACAO = NULL, ID_USUARIO = NULL\n"
                                    "WHERE ID = :ID AND COALESCE(IMPORTADO, FALSE) = TRUE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            tomou = Toma(q);
            if (!tomou) {
                aviso = naoEntrou;
                linhaAviso = __LINE__;
            }
        }
        // The entry was already taken back to "not posted" in this same transaction. If a product
        // update fails, both are undone together, and the entry still counts as posted.
        if (tomou) {
            // Uses the same join and the same filter on ignored items as the posting. They have to
            // stay alike, or the reversal would take out something different from what was put in.
            q.SetSQL(QStringLiteral("SELECT I.ID_PRODUTO, I.QTD, P.CPROD, P.XPROD\n"
                                    "FROM ENTRADA_XML_ITENS I\n"
                                    "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                    "WHERE I.ID_ENTRADA = :ID AND COALESCE(I.IGNORADO, FALSE) = FALSE\n"
                                    "ORDER BY I.NITEM, I.ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            TQuorQuery& u = db.Query2;
            // Subtracts from the current balance instead of restoring the one from before the
            // posting, so sales made in the meantime are preserved.
            u.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = COALESCE(ESTOQUE, 0) - :QTD,\n"
                                    "  DATA_ALTERACAO = CURRENT_DATE, HORA_ALTERACAO = CURRENT_TIME,\n"
                                    "  VERSAO = VERSAO + 1\n"
                                    "WHERE ID = :ID\n"
                                    "RETURNING OLD.ESTOQUE, NEW.ESTOQUE"));
            for (q.First(); !q.Eof(); q.Next()) {
                u.ParamByName(QStringLiteral("QTD")).SetCurrency(q.Fields(1).AsCurrency());
                u.ParamByName(QStringLiteral("ID")).SetInteger(q.Fields(0).AsInteger());
                u.ExecSQL();
                auditoria << TAuditoriaEstoque{
                    QStringLiteral("ESTOQUE"), Valor4(u.Fields(0).AsCurrency()), Valor4(u.Fields(1).AsCurrency()),
                    QStringLiteral("Estorno da entrada de XML: nota %1 (entrada nº %2) - produto %3 - %4")
                        .arg(nnf)
                        .arg(id)
                        .arg(q.Fields(2).AsString().trimmed(), q.Fields(3).AsString().trimmed())};
                u.Close();
            }
            q.Close();
        }
        if (aviso.isEmpty()) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, metodo, __LINE__, QStringLiteral("Erro ao estornar o estoque!"),
                        TextoErro(e));
    }
    if (!aviso.isEmpty()) {
        Aviso(metodo, linhaAviso, aviso);
        return false;
    }
    auto registro = NovoAuditoriaModel();
    for (const TAuditoriaEstoque& a : auditoria)
        registro->registra(QStringLiteral("PRODUTOS"), a.Campo, a.Antigo, a.Novo, a.Identificacao);
    return true;
}

// ---------------------------------------------------------------------------
// Consultas

void TEntradaXmlModel::get(QStandardItemModel& dados, int situacao, const QDate& dataIni, const QDate& dataFim,
                           const QString& busca)
{
    const QString texto = Tools->LimpaTexto(busca, false, 60);
    const QString doc = Tools->LimpaDoc(busca);
    // Text longer than an access key's 44 characters cannot be part of one, so it is not searched
    // as a document.
    const bool temDoc = !doc.isEmpty() && doc.size() <= 44;
    // The shared columns end in a comma, so every query built on them has to add at least one
    // more. In the SEFAZ column the order of the cases counts: a cancelled invoice shows as such
    // even with a different digest recorded, and "Outro conteúdo" comes before "Autorizada". The
    // LEFT JOIN keeps entries without items, with zero counts.
    QString sql = ColunasEntrada + QStringLiteral(
        "  COALESCE(I.ITENS, 0) AS ITENS, COALESCE(I.PENDENTES, 0) AS PENDENTES,\n"
        "  COALESCE(I.CONFERIR, 0) AS CONFERIR,\n"
        "  TRIM(CASE WHEN COALESCE(E.IMPORTADO, FALSE) THEN 'No estoque' ELSE 'A lançar' END) AS STATUS\n"
        "FROM ENTRADA_XML E\n"
        "LEFT JOIN (SELECT ID_ENTRADA, COUNT(*) AS ITENS,\n"
        "    SUM(CASE WHEN ID_PRODUTO IS NULL AND COALESCE(IGNORADO, FALSE) = FALSE THEN 1 ELSE 0 END) AS PENDENTES,\n"
        "    SUM(CASE WHEN COALESCE(CONFERIR, FALSE) THEN 1 ELSE 0 END) AS CONFERIR\n"
        "  FROM ENTRADA_XML_ITENS GROUP BY ID_ENTRADA) I ON I.ID_ENTRADA = E.ID\n"
        "WHERE COALESCE(E.DATA_EMISSAO, E.DATA_CADASTRO) BETWEEN :DTINI AND :DTFIM\n");
    // Other values of situacao add no filter and list posted and unposted entries alike.
    if (situacao == 1) sql += QStringLiteral("  AND COALESCE(E.IMPORTADO, FALSE) = FALSE\n");
    else if (situacao == 2) sql += QStringLiteral("  AND COALESCE(E.IMPORTADO, FALSE) = TRUE\n");
    if (!texto.isEmpty()) {
        // Conditions are added only where the text could fit. Searching 1234 looks in name, key,
        // CNPJ and number; a full 44-digit key looks only in name and key. The surrounding
        // parentheses keep these ORs from escaping the date and status filters.
        QString condicao = QStringLiteral("E.RAZAO_EMIT CONTAINING :BUSCA");
        if (temDoc) condicao += QStringLiteral(" OR E.CHAVE CONTAINING :DOC");
        if (temDoc && doc.size() <= 14) condicao += QStringLiteral(" OR E.CNPJ_EMIT CONTAINING :DOC");
        if (texto.size() <= 10) condicao += QStringLiteral(" OR CAST(E.NNF AS VARCHAR(10)) CONTAINING :BUSCA");
        sql += QStringLiteral("  AND (") + condicao + QStringLiteral(")\n");
    }
    sql += QStringLiteral("ORDER BY COALESCE(E.DATA_EMISSAO, E.DATA_CADASTRO) DESC, E.ID DESC");
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataIni);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFim);
        // Must mirror the conditions above: BUSCA and DOC exist as parameters only when their
        // parts of the SQL were added.
        if (!texto.isEmpty()) {
            q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
            if (temDoc) q.ParamByName(QStringLiteral("DOC")).SetString(doc);
        }
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, QStringLiteral("get"), __LINE__,
                        QStringLiteral("Erro ao listar as entradas de XML!"), TextoErro(e));
    }
}

QString TEntradaXmlModel::getXml(int id)
{
    if (id <= 0) return QString();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT XML FROM ENTRADA_XML WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    // An entry that does not exist gives an empty text, the same as an invalid id.
    const QString xml = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    q.Close();
    db.Conexao.Commit();
    return xml;
}

bool TEntradaXmlModel::excluir(int id)
{
    if (id <= 0) {
        Aviso(QStringLiteral("excluir"), __LINE__, QStringLiteral("Entrada sem ID para excluir!"));
        return false;
    }
    bool excluiu = false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The condition is part of the DELETE, not a check made beforehand, so an entry posted by
        // another station in the meantime is not removed. False therefore means either posted or
        // not found; a posted entry has to be reversed first.
        q.SetSQL(QStringLiteral("DELETE FROM ENTRADA_XML\n"
                                "WHERE ID = :ID AND COALESCE(IMPORTADO, FALSE) = FALSE\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        excluiu = Retornou(q);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, QStringLiteral("excluir"), __LINE__,
                        QStringLiteral("Erro ao excluir a entrada de XML!"), TextoErro(e));
    }
    return excluiu;
}

QDate TEntradaXmlModel::primeiraDataPendente()
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT MIN(COALESCE(DATA_EMISSAO, DATA_CADASTRO)) AS DATA FROM ENTRADA_XML\n"
                            "WHERE COALESCE(IMPORTADO, FALSE) = FALSE"));
    q.Open();
    // MIN without rows still returns one row, holding NULL, so the NULL test is what recognises
    // "nothing pending". The result is then an invalid QDate.
    const QDate data = q.IsEmpty() || q.Fields(0).IsNull() ? QDate() : q.Fields(0).AsDate();
    q.Close();
    db.Conexao.Commit();
    return data;
}

void TEntradaXmlModel::getCabecalho(QStandardItemModel& dados, int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Same column names as the list, except STATUS, so a screen can treat both alike;
        // gravaConsulta also looks up the SEFAZ column by name in this result. Subselects replace
        // the grouped join because only one entry is read.
        q.SetSQL(ColunasEntrada + QStringLiteral(
            "  (SELECT COUNT(*) FROM ENTRADA_XML_ITENS I WHERE I.ID_ENTRADA = E.ID) AS ITENS,\n"
            "  (SELECT COUNT(*) FROM ENTRADA_XML_ITENS I WHERE I.ID_ENTRADA = E.ID AND I.ID_PRODUTO IS NULL\n"
            "     AND COALESCE(I.IGNORADO, FALSE) = FALSE) AS PENDENTES,\n"
            "  (SELECT COUNT(*) FROM ENTRADA_XML_ITENS I WHERE I.ID_ENTRADA = E.ID\n"
            "     AND COALESCE(I.CONFERIR, FALSE) = TRUE) AS CONFERIR\n"
            "FROM ENTRADA_XML E\n"
            "WHERE E.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, QStringLiteral("getCabecalho"), __LINE__,
                        QStringLiteral("Erro ao ler o cabeçalho da entrada de XML!"), TextoErro(e));
    }
}

bool TEntradaXmlModel::dadosConsulta(int id, QString& chave, QString& digVal)
{
    // Cleared first, so a failed call cannot leave the caller with the key of an earlier entry.
    chave.clear();
    digVal.clear();
    if (id <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT CHAVE, DIGVAL FROM ENTRADA_XML WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const bool achou = !q.IsEmpty();
    if (achou) {
        // The digest can be empty for an entry stored without one, so true promises only that the
        // entry exists.
        chave = q.Fields(0).AsString().trimmed();
        digVal = q.Fields(1).AsString().trimmed();
    }
    q.Close();
    db.Conexao.Commit();
    return achou;
}

bool TEntradaXmlModel::gravaConsulta(int id, const TSituacaoChaveNFe& situacao, QString& mensagem)
{
    // The return value says whether the answer was recorded, not whether it was good: a
    // cancellation gives true. False means nothing changed in the entry, and mensagem gives the
    // reason in either case.
    mensagem.clear();
    QString chave, guardado;
    if (!dadosConsulta(id, chave, guardado)) {
        mensagem = QStringLiteral("Esta entrada não foi encontrada.");
        return false;
    }
    const int cStat = situacao.cStat;
    const QString resposta =
        QStringLiteral("Resposta da SEFAZ: cStat %1 - %2").arg(cStat).arg(situacao.xMotivo.trimmed());
    const bool autorizada = cStat == 100 || cStat == 150;
    // Zero stands for no answer at all. Writing it would replace a known status with nothing.
    if (cStat == 0) {
        mensagem = QStringLiteral("A SEFAZ não respondeu à consulta. Nada mudou nesta entrada: ela continua a confirmar.");
        return false;
    }
    if (!autorizada && !NaoVale(cStat)) {
        // A entrada segue como estava: a lista diz como (a confirmar, ou a
        // autorizada que uma consulta anterior confirmou).
        QStandardItemModel cabecalho;
        // Reads the status through the same query as the header, so the message uses the very word
        // the user sees in the list. Without that row it stays "A confirmar".
        getCabecalho(cabecalho, id);
        QString atual = QStringLiteral("A confirmar");
        for (int c = 0; c < cabecalho.columnCount(); ++c)
            if (cabecalho.headerData(c, Qt::Horizontal).toString() == QLatin1String("SEFAZ") && cabecalho.rowCount() > 0)
                atual = cabecalho.index(0, c).data().toString().trimmed();
        mensagem = resposta + QStringLiteral("\r\nA SEFAZ não disse que a nota vale nem que deixou de valer: nada mudou "
                                             "nesta entrada, que continua %1.")
                                  .arg(atual.toUpper());
        return false;
    }
    const QString digVal = situacao.DigVal.trimmed();
    // A autorização é da versão assinada que a SEFAZ registrou: só vale para
    // a guardada quando o digest é o mesmo. A de outra versão (que a resposta
    // diz qual é) marca a entrada: o conteúdo guardado não é o autorizado.
    const bool mesmaVersao = !guardado.isEmpty() && digVal == guardado;
    // Without a digest in the answer there is no way to tie the authorisation to the stored XML.
    // Cancelled and denied answers are not held to this, since they stop the invoice whatever its
    // version.
    if (autorizada && !mesmaVersao && digVal.isEmpty()) {
        mensagem = resposta + QStringLiteral("\r\nA SEFAZ não disse qual versão da nota autorizou: a entrada continua A "
                                             "CONFIRMAR.");
        return false;
    }
    // Example: the entry holds digest A and SEFAZ answers 100 with digest B. The key is valid but
    // this XML is not the authorised one, so the entry is marked and its CSTAT is not set to 100.
    const bool outroConteudo = autorizada && !mesmaVersao;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // Both are found out inside the transaction and used after it to word the message.
    bool noEstoque = false;
    bool seguiuCancelada = false;
    try {
        TTransacao transacao(db);
        // A linha da chave antes da entrada, como em todo caminho da compra.
        EntradaXml::TravaChaveNaTransacao(db, chave);
        if (outroConteudo) {
            // Only the mark is written; status and protocol stay as they were, because the answer
            // belongs to another document. The mark alone changes the label in the list and blocks
            // the stock entry.
            q.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET DIGVAL_AUTORIZADO = :DIGVAL_AUTORIZADO\n"
                                    "WHERE ID = :ID\n"
                                    "RETURNING COALESCE(IMPORTADO, FALSE)"));
            q.ParamByName(QStringLiteral("DIGVAL_AUTORIZADO")).SetString(digVal.left(60));
        } else {
            // O protocolo e o registro da autorização só vêm da resposta
            // ligada a esta versão; o que ela não traz fica como estava. O
            // cancelamento tem os seus, à parte. A nota cancelada não volta a
            // autorizada: a resposta que diz menos (uma réplica atrasada da
            // SEFAZ) não desfaz o cancelamento já sabido.
            q.SetSQL(QStringLiteral(
                "UPDATE ENTRADA_XML SET\n"
                "  CSTAT = CASE WHEN CSTAT IN (101, 151, 155) THEN CSTAT ELSE :CSTAT END,\n"
                "  XMOTIVO = CASE WHEN CSTAT IN (101, 151, 155) THEN XMOTIVO ELSE :XMOTIVO END,\n"
                "  NPROT = COALESCE(CAST(:NPROT AS VARCHAR(60)), NPROT),\n"
                "  DATA_AUTORIZACAO = COALESCE(CAST(:DATA_AUTORIZACAO AS TIMESTAMP), DATA_AUTORIZACAO),\n"
                "  NPROT_CANCELAMENTO = COALESCE(CAST(:NPROT_CANCELAMENTO AS VARCHAR(60)), NPROT_CANCELAMENTO),\n"
                "  DATA_CANCELAMENTO = COALESCE(CAST(:DATA_CANCELAMENTO AS TIMESTAMP), DATA_CANCELAMENTO),\n"
                "  DIGVAL_AUTORIZADO = CASE WHEN :AUTORIZADA = 1 THEN NULL ELSE DIGVAL_AUTORIZADO END\n"
                "WHERE ID = :ID\n"
                "RETURNING COALESCE(IMPORTADO, FALSE), COALESCE(CSTAT, 0)"));
            q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
            TextoOuNulo(q.ParamByName(QStringLiteral("XMOTIVO")), situacao.xMotivo.trimmed().left(255));
            // True when the digests match, or when a cancelled or denied answer brings no digest.
            // A cancellation that names a different digest still changes the status, but its
            // authorisation protocol is not attached to this version.
            const bool protocoloDestaVersao = mesmaVersao || (!autorizada && digVal.isEmpty());
            TextoOuNulo(q.ParamByName(QStringLiteral("NPROT")),
                        protocoloDestaVersao ? DocumentoComum::ProtocoloLimpo(situacao.nProt) : QString());
            if (protocoloDestaVersao && situacao.Registro.isValid())
                q.ParamByName(QStringLiteral("DATA_AUTORIZACAO")).SetDateTime(situacao.Registro);
            else q.ParamByName(QStringLiteral("DATA_AUTORIZACAO")).Clear();
            // The cancellation's own protocol and date go to separate columns. For other answers
            // they are sent as NULL, and COALESCE keeps what was stored.
            const bool cancelada = Cancelada(cStat);
            TextoOuNulo(q.ParamByName(QStringLiteral("NPROT_CANCELAMENTO")),
                        cancelada ? DocumentoComum::ProtocoloLimpo(situacao.NProtCancelamento) : QString());
            if (cancelada && situacao.RegistroCancelamento.isValid())
                q.ParamByName(QStringLiteral("DATA_CANCELAMENTO")).SetDateTime(situacao.RegistroCancelamento);
            else q.ParamByName(QStringLiteral("DATA_CANCELAMENTO")).Clear();
            // In this branch an authorised answer always has the matching digest, so it may clear
            // an earlier "Outro conteúdo" mark. A cancelled or denied one leaves the mark alone.
            q.ParamByName(QStringLiteral("AUTORIZADA")).SetInteger(autorizada ? 1 : 0);
        }
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        noEstoque = Retornou(q) && q.Fields(0).AsBoolean();
        // The second returned column is the status after the update. If it is still a cancelled
        // code although SEFAZ answered authorised, the CASE has kept the cancellation and the
        // message must say so. In the other branch there is no second column, hence the first
        // test.
        seguiuCancelada = !outroConteudo && autorizada && Retornou(q) && Cancelada(q.Fields(1).AsInteger());
        // On a cancelled answer this entry already has its code by now, so the marking that
        // follows leaves it as it is and brings the key row and the DFE rows into line.
        q.Close();
        // A resposta cancelada é um fato da chave, como o da distribuição.
        if (Cancelada(cStat))
            EntradaXml::MarcaCanceladaNaTransacao(db, chave, situacao.NProtCancelamento, situacao.RegistroCancelamento);
        else if (autorizada && !seguiuCancelada) {
            // The entry's status may not show the cancellation while the key row does. Without
            // this look the user would be told that the invoice is confirmed, and the stock entry
            // would then refuse it.
            q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE ") +
                     EntradaXml::CondicaoChaveCancelada(QStringLiteral("CAST(:CHAVE AS VARCHAR(44))")));
            q.ParamByName(QStringLiteral("CHAVE")).SetString(Tools->LimpaDoc(chave));
            q.Open();
            seguiuCancelada = q.Fields(0).AsInteger() > 0;
            q.Close();
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, QStringLiteral("gravaConsulta"), __LINE__,
                        QStringLiteral("Erro ao gravar a situação da nota na SEFAZ!"), TextoErro(e));
    }
    // Different content is reported ahead of a known cancellation, because either way this entry
    // has to go. Where the goods are already in stock, the way to reverse them is added.
    if (outroConteudo) {
        mensagem = resposta + QStringLiteral("\r\nATENÇÃO: a SEFAZ autorizou OUTRO conteúdo com esta chave — o XML "
                                             "guardado nesta entrada não é o documento autorizado. A entrada fica "
                                             "marcada \"Outro conteúdo\" e não dá entrada no estoque: peça ao "
                                             "fornecedor o XML autorizado (ou baixe-o pela distribuição de DF-e), "
                                             "exclua esta entrada e importe o certo.");
        if (noEstoque)
            mensagem += QStringLiteral(" Ela JÁ deu entrada no estoque com as quantidades que a SEFAZ não autorizou: "
                                       "antes de excluí-la, ") +
                        CaminhoDoEstorno + QLatin1Char('.');
    } else if (seguiuCancelada) {
        mensagem = resposta + QStringLiteral("\r\nO cancelamento desta nota já chegou antes desta resposta: ela continua "
                                             "CANCELADA e não dá entrada no estoque.");
        if (noEstoque)
            mensagem += QStringLiteral(" Ela JÁ deu entrada no estoque: ") + CaminhoDoEstorno + QLatin1Char('.');
    } else if (autorizada) {
        mensagem = resposta + QStringLiteral("\r\nConfirmada: a SEFAZ autorizou esta nota, com este conteúdo.");
    } else {
        mensagem = resposta + QStringLiteral("\r\nA nota está %1 na SEFAZ: ela não dá entrada no estoque.")
                                  .arg(EntradaXml::SituacaoSefaz(cStat).toUpper());
        if (noEstoque)
            mensagem += QStringLiteral(" Ela JÁ deu entrada no estoque: ") + CaminhoDoEstorno + QLatin1Char('.');
    }
    return true;
}

QStringList TEntradaXmlModel::noEstoqueSemValer()
{
    QStringList linhas;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The conditions are the ones that give the labels "Cancelada", "Denegada" and "Outro
        // conteúdo". An entry leaves this list when it is reversed, since that puts IMPORTADO back
        // to FALSE.
        q.SetSQL(ColunasEntrada + QStringLiteral(
            "  E.NPROT_CANCELAMENTO\n"
            "FROM ENTRADA_XML E\n"
            "WHERE COALESCE(E.IMPORTADO, FALSE) = TRUE\n"
            "  AND (E.CSTAT IN (101, 151, 155, 110, 301, 302, 303) OR E.DIGVAL_AUTORIZADO IS NOT NULL OR\n"
            "       EXISTS (SELECT 1 FROM COMPRA_CHAVES KC WHERE KC.CHAVE = E.CHAVE AND KC.CANCELADA = TRUE))\n"
            "ORDER BY E.ID"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString sefaz = q.FieldByName(QStringLiteral("SEFAZ")).AsString().trimmed();
            // The last two texts go in one arg call, which replaces both markers in a single pass.
            // A company name containing something like %5 is therefore not taken for a marker.
            linhas << QStringLiteral("Entrada nº %1 — nota %2, série %3, de %4: %5 na SEFAZ")
                          .arg(q.FieldByName(QStringLiteral("ID")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("NNF")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("SERIE")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("RAZAO_EMIT")).AsString().trimmed(),
                               sefaz == QStringLiteral("Outro conteúdo") ? QStringLiteral("autorizada com OUTRO conteúdo")
                                                                        : sefaz.toUpper());
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEntradaXmlModel, QStringLiteral("noEstoqueSemValer"), __LINE__,
                        QStringLiteral("Erro ao listar as entradas no estoque com nota que não vale!"), TextoErro(e));
    }
    return linhas;
}

} // namespace

namespace EntradaXml {

QString SituacaoSefaz(int cStat)
{
    // Knows only the code, so it cannot answer "Outro conteúdo", which depends on the digest
    // column. The words must stay equal to those in the SQL of ColunasEntrada, because
    // ValeParaEstoque compares them as text.
    if (cStat == 100 || cStat == 150) return QStringLiteral("Autorizada");
    if (Cancelada(cStat)) return QStringLiteral("Cancelada");
    if (Denegada(cStat)) return QStringLiteral("Denegada");
    return QStringLiteral("A confirmar");
}

bool ValeParaEstoque(const QString& situacaoSefaz)
{
    // Lists what is forbidden and lets the rest through, so "A confirmar" counts as valid: an
    // unconfirmed invoice may enter the stock. adicionaEstoque follows the same rule.
    const QString s = situacaoSefaz.trimmed();
    return s != QLatin1String("Cancelada") && s != QLatin1String("Denegada") && s != QStringLiteral("Outro conteúdo");
}

void TravaChaveNaTransacao(TQuorDB& db, const QString& chave)
{
    // A key of another length takes no lock and raises no error, so callers that depend on the
    // lock have to pass a complete key.
    const QString c = Tools->LimpaDoc(chave);
    if (c.size() != 44) return;
    // Takes db.Query2, which leaves a statement prepared on db.Query intact. The caller must not
    // have a cursor open on Query2.
    TQuorQuery& q = db.Query2;
    // The write is what holds the row until the caller's transaction ends, so this is useful only
    // inside an open one. CANCELADA is not in the column list, and a cancellation already marked
    // survives the update.
    q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO COMPRA_CHAVES (CHAVE, ATUALIZACAO)\n"
                            "VALUES (:CHAVE, CURRENT_TIMESTAMP) MATCHING (CHAVE)"));
    q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
    q.ExecSQL();
    q.Close();
}

bool ConflitoNaChave(const std::exception& e)
{
    // Two stations on the same key can meet as a lock conflict or, once one has inserted it, as a
    // unique violation. Both mean "someone else has this key", and importaNota answers them by
    // looking again and waiting.
    const auto* banco = dynamic_cast<const EBanco*>(&e);
    return TQuorDB::ConflitoDeBloqueio(e) ||
           (banco && (banco->TemCodigo(CodigoFirebird::ViolacaoUnica) || banco->EhConflito()));
}

QString CondicaoChaveCancelada(const QString& colunaChave)
{
    // The argument is placed in the SQL text as it is, so it has to be a column or an expression
    // such as a CAST of a parameter, not the key's value. Qualify the column when the outer query
    // also has a CHAVE, and do not use KC as an alias there.
    return QStringLiteral("EXISTS (SELECT 1 FROM COMPRA_CHAVES KC WHERE KC.CHAVE = %1 AND KC.CANCELADA = TRUE)")
        .arg(colunaChave);
}

bool MarcaCanceladaNaTransacao(TQuorDB& db, const QString& chave, const QString& nProt, const QDateTime& registro)
{
    // Runs in the caller's transaction and does not commit. True means an entry has just changed
    // to cancelled; false covers an incomplete key, no purchase with this key and one that was
    // already cancelled. The stock is not touched, so an entry already posted shows up in
    // noEstoqueSemValer.
    const QString c = Tools->LimpaDoc(chave);
    if (c.size() != 44) return false;
    // A compra da chave gravada agora por outra estação é vista: quem chegar
    // depois na linha da chave refaz tudo.
    TravaChaveNaTransacao(db, c);
    TQuorQuery& q = db.Query2;
    // O cancelamento fica na linha da chave: nenhuma gravação posterior (a
    // nota completa sem situação, um resumo mais velho, a consulta) o desfaz,
    // porque nada grava FALSE nesta coluna.
    q.SetSQL(QStringLiteral("UPDATE COMPRA_CHAVES SET CANCELADA = TRUE WHERE CHAVE = :CHAVE"));
    // The row certainly exists, because the lock just above inserts it when missing. The
    // cancellation is thus remembered even if the purchase is imported only later.
    q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
    q.ExecSQL();
    q.Close();
    // Limited to summaries and complete invoices, the types whose status is the invoice's own;
    // event rows stay as they are. Rows already at 3 are skipped.
    q.SetSQL(QStringLiteral("UPDATE DFE SET SITUACAO = 3 WHERE CHAVE = :CHAVE AND TIPO IN (1, 2)\n"
                            "  AND COALESCE(SITUACAO, 0) <> 3"));
    q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
    q.ExecSQL();
    q.Close();
    // A autorização (protocolo e registro) fica; o cancelamento vai à parte.
    q.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET CSTAT = 101, XMOTIVO = :XMOTIVO,\n"
                            "  NPROT_CANCELAMENTO = COALESCE(CAST(:NPROT AS VARCHAR(60)), NPROT_CANCELAMENTO),\n"
                            "  DATA_CANCELAMENTO = COALESCE(CAST(:DATA AS TIMESTAMP), DATA_CANCELAMENTO)\n"
                            "WHERE CHAVE = :CHAVE AND COALESCE(CSTAT, 0) NOT IN (101, 151, 155)\n"
                            "RETURNING ID"));
    q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
    q.ParamByName(QStringLiteral("XMOTIVO")).SetString(QStringLiteral("Cancelamento entregue pela distribuição de DF-e"));
    TextoOuNulo(q.ParamByName(QStringLiteral("NPROT")), DocumentoComum::ProtocoloLimpo(nProt));
    // A missing date or protocol goes in as NULL and COALESCE keeps the stored one, so a poorer
    // notice does not erase details that came earlier.
    if (registro.isValid()) q.ParamByName(QStringLiteral("DATA")).SetDateTime(registro);
    else q.ParamByName(QStringLiteral("DATA")).Clear();
    q.ExecSQL();
    const bool marcou = Retornou(q);
    q.Close();
    return marcou;
}

QString AvisoNoEstoqueSemValer(const QStringList& linhas)
{
    // An empty text tells the caller that there is nothing to show.
    if (linhas.isEmpty()) return QString();
    QStringList texto{linhas.size() == 1
                          ? QStringLiteral("1 nota de compra que já deu entrada no estoque não vale mais na SEFAZ:")
                          : QStringLiteral("%1 notas de compra que já deram entrada no estoque não valem mais na SEFAZ:")
                                .arg(linhas.size())};
    for (const QString& l : linhas) texto << QStringLiteral("   - ") + l + QLatin1Char('.');
    // The blank element becomes an empty line between the list and the instructions once
    // everything is joined.
    texto << QString()
          << QStringLiteral("As quantidades delas estão no estoque, mas a mercadoria não é sua pela nota. Para cada "
                            "uma, ") +
                 CaminhoDoEstorno +
                 QStringLiteral(". Depois exclua a entrada; quando a SEFAZ autorizou outro conteúdo, importe o XML "
                                "autorizado. Este aviso volta a cada partida até o estorno.");
    return texto.join(QStringLiteral("\r\n"));
}

QString AvisoNoEstoqueSemValer()
{
    // Reads the database at the time of the call, and an error there reaches the caller.
    return AvisoNoEstoqueSemValer(NovoEntradaXmlModel()->noEstoqueSemValer());
}

bool CfopNaoCompra(const QString& cfop)
{
    const QString d = Tools->SoNumeros(cfop, true);
    // A code without exactly four digits is not recognised and counts as a purchase, so the item
    // stays visible for the user to decide.
    if (d.size() != 4) return false;
    const int n = d.toInt();
    // Example: 5902 is in the list and the item starts ignored, 5102 is not and the item is
    // treated as a purchase. The order of the list does not matter, but its declared size must
    // follow its contents, since a size too large would leave zeros at the end.
    return std::find(CFOPsNaoCompra.begin(), CFOPsNaoCompra.end(), n) != CFOPsNaoCompra.end();
}

Currency CustoUnitario(Currency vProd, Currency vDesc, Currency vFrete, Currency vSeg, Currency vOutro, Currency vIPI,
                       Currency vICMSST, Currency qtd)
{
    // Without a quantity there is nothing to divide by, and the cost is reported as zero.
    if (qtd <= Currency()) return Currency();
    // All parts are totals of the line, not unit values. Example: 120.00 of goods, 6.00 discount,
    // 4.00 freight, 6.00 IPI and 2.00 ICMS-ST make 126.00; over 12 units the cost is 10.50. The
    // discount is the only part that lowers it.
    const Currency total = vProd - vDesc + vFrete + vSeg + vOutro + vIPI + vICMSST;
    // Conta em double e arredonda a 4 casas com a metade para o par.
    return Currency::DeDouble(total.ParaDouble() / qtd.ParaDouble());
}

} // namespace EntradaXml

std::shared_ptr<IEntradaXmlModel> NovoEntradaXmlModel()
{
    // The class lives in the unnamed namespace, so this is the way for other code to obtain it,
    // and callers depend only on the interface.
    return NovaInstancia<IEntradaXmlModel, TEntradaXmlModel>();
}
