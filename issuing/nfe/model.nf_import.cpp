/*
 * Imports one NF-e or NFC-e XML file into the database and takes one of two paths by comparing the
 * issuer's document with the company's. The company's own note is checked against its signature
 * and stored as it stands, while a supplier's note becomes a draft return addressed to that
 * supplier, with a reference to the original key. In both paths importaXML writes the NF header
 * first and then fills the child tables through one connection, committing the children together.
 * What the file says about SEFAZ counts as final when a signed answer backs it; otherwise the note
 * is logged as a send without outcome and waits for a query. A cancellation accepted from a
 * neighbouring file is held in the object between reading it and writing its event row.
 */
#include "issuing/nfe/model.nf_import.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "issuing/documento/model.documento_comum.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/documento/importa_proprio.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.produto_grupo.h"
#include "masterdata/dbo.trib.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_vinculo.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Texto livre: maiúsculo, limpo e cortado.
QString T(const QString& texto, int tamanho)
{
    return Tools->LimpaTexto(texto, true, tamanho);
}

// Só os dígitos (vazio quando não há).
QString Digitos(const QString& texto)
{
    return Tools->SoNumeros(texto, true);
}

// Inscrição estadual: "ISENTO" fica como está, o resto só com os dígitos
// (como a nota é escrita).
QString IE(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    // The result is either the word itself or digits: " isento " becomes "ISENTO", and
    // "123.456.789" becomes "123456789". ResolveCliente uses Digitos instead for the client
    // record, so there the word is not kept.
    return t == QLatin1String("ISENTO") ? t : Digitos(t);
}

// Código do leiaute (texto do conversor) como número; o padrão quando não é número.
int Codigo(const QString& texto, int padrao)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // The converters return the layout code as text, and leading zeros vanish in the number: "01"
    // gives 1 and "00" gives 0. Blank or non-numeric text gives padrao, so a caller must pick a
    // default that cannot be confused with a real code when absence matters, as the IBS/CBS insert
    // does with -1.
    return ok ? n : padrao;
}

// Valores do grupo da reforma (double) com quatro casas.
Currency C4(double valor)
{
    return Currency::DeDouble(valor);
}

// Notes write the words "SEM GTIN" where a product has no bar code. Those words, in upper or lower
// case, become an empty string here, so they are not stored or searched as if they were a code.
// Other text comes back trimmed but not validated; callers that need a valid GTIN check it with
// ValidaGTIN.
QString LimpaGTIN(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.toUpper().contains(QStringLiteral("SEM GTIN")) ? QString() : t;
}

// An instance serves one import at a time: Cancelamento is filled by LeCancelamento and read again
// when importaXML writes the children, so two overlapping calls on the same object would mix their
// notes. The remaining data travels through parameters, mainly the parsed note, the new NF ID and
// retorno, which gathers counters and messages along the way.
class TNFImportModel final : public INFImportModel {
public:
    TNFImportModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TNFImportModel(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigNumeracao> numeracao)
        : Config(std::move(empresa), std::move(numeracao))
    {
    }

    void limpaRetorno(TRetornoImportNF& retorno) override { retorno = TRetornoImportNF(); }
    // False means the import was refused or failed, with the reason in retorno.Mensagem. True can
    // still come with a warning in retorno.Aviso, which for an own note is also appended to the
    // message.
    bool importaXML(const QString& arquivoXML, TRetornoImportNF& retorno) override;

private:
    // Returns a usable client ID whatever happens: the one found by document, a newly saved one,
    // or client 1 when the document is empty or the save fails. clienteNovo turns true just in the
    // case of a new record. The lookup opens its own connection and so takes no part in the
    // import's transaction.
    int ResolveCliente(const QString& documento, const QString& ie, const QString& nome, const TEndereco& endereco,
                       const QString& email, int indIEDest, bool& clienteNovo);
    int ResolveProduto(TQuorDB& db, const TProd& prod, bool propria, const QString& emitente,
                       TRetornoImportNF& retorno);
    // Returns 0 for a missing or invalid GTIN without touching the database, and also when no
    // product has it. The lookup runs on db.Query2, which leaves db.Query to the inserts.
    int ProdutoPorGTIN(TQuorDB& db, const QString& cean);
    int CadastraProdutoImportado(const TProd& prod);
    // Writes one NF_ITENS row per item of the file, then its tax rows, which point to the item
    // through the ID the insert returns. It neither opens nor commits a transaction: an exception
    // climbs to importaXML, where the whole set of children is undone. For a supplier's note it
    // can also register products as it goes.
    void GravaItensImportados(TQuorDB& db, const TNFe& nfe, int idNF, bool propria, const QString& emitente,
                              TRetornoImportNF& retorno);
    void GravaVolumesImportados(TQuorDB& db, const TNFe& nfe, int idNF);
    void GravaCobrancaImportada(TQuorDB& db, const TNFe& nfe, int idNF);
    void GravaReferenciasImportadas(TQuorDB& db, const TNFe& nfe, int idNF);
    // Os arquivos do cancelamento da nota ao lado do arquivo dela.
    static QStringList CancelamentosAoLado(const QString& arquivo, const QString& chave);
    void LeCancelamento(const QString& arquivo, INF& nf, TRetornoImportNF& retorno,
                        const documento::TDocumentoConferido& conferido);
    // Puts the header in the locked state and wipes status code, protocol and authorization date,
    // so that nothing unconfirmed reads as an authorization. What the file claimed survives in the
    // reason text, for instance "cStat 100 - " followed by its xMotivo. The locked state is also a
    // signal: importaXML later tests for snTransmitindo to decide whether GravaEnvioAConfirmar
    // must run.
    static void AguardaConfirmacao(INF& nf, int cStat, const QString& xMotivo);
    static void GravaEnvioAConfirmar(TQuorDB& db, const INF& nf, int idNF, const QString& digest, const TNFe& nfe);
    // Configurações que a classe lê (dados da empresa, numeração fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigNumeracao> Config;
    // O cancelamento aceito do arquivo em importação (vira a linha do evento).
    std::optional<documento::TEventoConferido> Cancelamento;
};

// ---------------------------------------------------------------------------
// Cliente da nota

int TNFImportModel::ResolveCliente(const QString& documento, const QString& ie, const QString& nome,
                                   const TEndereco& endereco, const QString& email, int indIEDest, bool& clienteNovo)
{
    clienteNovo = false;
    const QString doc = Tools->LimpaDoc(documento);
    // Without a document there is nothing to search by or register, so the note goes to client 1
    // and clienteNovo stays false.
    if (doc.isEmpty()) return 1;
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM CLIENTES WHERE CNPJ = :CNPJ OR CPF = :CPF ORDER BY ID"));
        // Both parameters start as null because the query compares both columns. In SQL a
        // comparison with null is not true, so the half of the OR that gets no value cannot match.
        // With a 14-character document, CNPJ does the search and the CPF half finds nobody.
        q.ParamByName(QStringLiteral("CNPJ")).Clear();
        q.ParamByName(QStringLiteral("CPF")).Clear();
        if (doc.size() == 14) q.ParamByName(QStringLiteral("CNPJ")).SetString(doc);
        else if (doc.size() <= 11) q.ParamByName(QStringLiteral("CPF")).SetString(doc);
        q.Open();
        const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
        // With duplicate registrations the lowest ID wins, because of the ORDER BY with FIRST 1,
        // and repeated imports land on the same client. The existing record is returned untouched:
        // address and name in the file do not update it.
        if (id >= 1) return id;
    }
    // The block above has ended, so the lookup connection is gone before the client model does its
    // own saving.
    auto c = NovoCliente();
    if (doc.size() == 14) c->SetCNPJ(doc);
    else c->SetCPF(doc);
    // Digits alone are kept here, so "ISENTO" leaves the registration empty. The taxpayer
    // condition is still recorded, through indIEDest on the next line.
    c->SetIE(Digitos(ie));
    c->SetINDIEDEST(int16_t(indIEDest));
    c->SetRAZAO(T(nome, 60));
    c->SetFANTASIA(T(nome, 60));
    c->SetLOGRADOURO(T(endereco.xLgr, 60));
    c->SetNUMERO(T(endereco.nro, 60));
    c->SetCOMPLEMENTO(T(endereco.xCpl, 60));
    c->SetBAIRRO(T(endereco.xBairro, 60));
    c->SetMUNICIPIO(T(endereco.xMun, 60));
    c->SetCOD_MUNIC(endereco.cMun);
    c->SetCEP(endereco.CEP);
    c->SetUF(endereco.UF.trimmed());
    c->SetEMAIL(email.trimmed());
    c->SetTEL1(Digitos(endereco.fone));
    c->SetOBS(QStringLiteral("Cadastrado pela importação de XML de NF."));
    c->SetLIMITE(Currency());
    c->SetATIVO(true);
    int id = 0;
    if (NovoClienteModel()->DefinirCliente(c).DefinirOperacao(1).salvar(id) && id > 0) {
        clienteNovo = true;
        return id;
    }
    // A client that could not be saved does not stop the import. The note is tied to client 1,
    // while its own DEST_ fields still carry the name, document and address from the file.
    return 1;
}

// ---------------------------------------------------------------------------
// Produtos

int TNFImportModel::ProdutoPorGTIN(TQuorDB& db, const QString& cean)
{
    const QString ean = LimpaGTIN(cean);
    // An invalid code is treated like a missing one. Searching by it could tie the item to an
    // unrelated product that happens to hold the same bad text.
    if (ean.isEmpty() || !NovoDoxTools()->ValidaGTIN(ean, false)) return 0;
    TQuorQuery& q = db.Query2;
    // The same :EAN value is compared with both the GTIN and the internal bar code column, and the
    // lowest ID wins when several products match.
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM PRODUTOS WHERE CEAN = :EAN OR CBARRA = :EAN ORDER BY ID"));
    q.ParamByName(QStringLiteral("EAN")).SetString(ean);
    q.Open();
    const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

// Builds a product from what the item says and saves it through the product model, returning the
// new ID or 0 on failure. The supplier's code is not used as the product's code: a new one is
// generated, and ResolveProduto keeps the supplier's code in the link table.
int TNFImportModel::CadastraProdutoImportado(const TProd& prod)
{
    auto p = NovoProduto();
    auto grupo = NovoProdutoGrupo();
    grupo->SetID(1);
    auto fornecedor = NovoFornecedor();
    fornecedor->SetID(1);
    const QString ncm = Digitos(prod.NCM);
    const QString cest = Digitos(prod.CEST);
    // The tax profile is borrowed from the product model's answer for the same NCM and CEST. When
    // it has none (ID 0 or below), profile 1 is used, just as group 1 and supplier 1 are fixed
    // above, so those base records have to exist.
    const int idTrib = NovoProdutoModel()->UltimaTribPorNCMCest(ncm, cest, 0);
    auto trib = NovoTrib();
    trib->SetID(idTrib > 0 ? idTrib : 1);
    p->SetGrupo(grupo);
    p->SetFornecedor(fornecedor);
    p->SetTrib(trib);
    QString codigo;
    NovoProdutoModel()->DefinirOperacao(1).GeraCPROD(QString(), 0, codigo);
    p->SetCPROD(codigo);
    const QString ean = LimpaGTIN(prod.cEAN);
    // A GTIN that fails validation is stored as blank instead of blocking the registration. The
    // same result goes to CEAN and CEANTRIB, taken from cEAN; the item row, on the other hand,
    // keeps cEANTrib separately.
    const QString eanValido = !ean.isEmpty() && NovoDoxTools()->ValidaGTIN(ean, false) ? ean : QString();
    p->SetCEAN(eanValido);
    p->SetCEANTRIB(eanValido);
    p->SetCBARRA(QString());
    p->SetCBARRATRIB(QString());
    p->SetINFADPROD(QString());
    p->SetXPROD(T(prod.xProd, 120));
    p->SetNCM(ncm);
    p->SetCEST(cest);
    p->SetUCOM(T(prod.uCom, 6));
    p->SetUTRIB(T(prod.uTrib, 6));
    p->SetQTRIB(prod.qTrib);
    // The unit price of the supplier's note goes in as the sale price, while cost, profit,
    // promotion price and stock start at zero. Importing the note therefore moves no stock through
    // this record.
    p->SetVENDA(Currency::DeDouble(prod.vUnCom));
    p->SetCUSTO(Currency());
    p->SetLUCRO(Currency());
    p->SetVALOR_PROMO(Currency());
    p->SetESTOQUE(Currency());
    p->SetMINIMO(Currency());
    p->SetBALANCA(false);
    p->SetCATALOG(false);
    p->SetATIVO(true);
    int id = 0;
    // A failed save becomes 0, which ResolveProduto passes on as "no product". The item is then
    // stored with null product and tax profile, and the new product counter does not move.
    if (!NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(p).salvar(id)) return 0;
    return id;
}

// Finds the product behind an item, in a different order for each side. On an own note the code is
// the company's, so it is searched in PRODUTOS first and then by GTIN, and nothing is created. On
// a supplier's note the code belongs to that supplier, so the link table comes first, then the
// GTIN, then a new registration. A result of 0 means the item stays without a product.
int TNFImportModel::ResolveProduto(TQuorDB& db, const TProd& prod, bool propria, const QString& emitente,
                                   TRetornoImportNF& retorno)
{
    const QString cprod = prod.cProd.trimmed();
    if (propria) {
        int id = 0;
        if (!cprod.isEmpty()) {
            TQuorQuery& q = db.Query2;
            q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM PRODUTOS WHERE CPROD = :CPROD ORDER BY ID"));
            q.ParamByName(QStringLiteral("CPROD")).SetString(cprod);
            q.Open();
            id = q.Eof() ? 0 : q.Fields(0).AsInteger();
            q.Close();
        }
        if (id <= 0) id = ProdutoPorGTIN(db, prod.cEAN);
        // The counters count item lines, not distinct products: two lines that resolve to the same
        // product add two.
        if (id > 0) ++retorno.ProdutosAproveitados;
        // A result of 0 is accepted on an own note. The item keeps code, description and values
        // from the file, which is enough to represent a document already issued.
        return id;
    }

    // Terceiro: o vínculo com o código do fornecedor, o GTIN, ou um produto novo.
    // As memórias do fornecedor são as da entrada de XML no estoque.
    auto vinculos = NovoProdutoVinculoModel();
    int id = 0;
    // Supplier codes repeat between suppliers, so the search key is the pair of issuer document
    // and code. If either is empty the link is neither searched here nor saved below, because it
    // would match items from unrelated origins.
    if (!emitente.isEmpty() && !cprod.isEmpty()) id = vinculos->idProduto(emitente, cprod);
    if (id <= 0) id = ProdutoPorGTIN(db, prod.cEAN);
    if (id > 0) {
        ++retorno.ProdutosAproveitados;
    } else {
        id = CadastraProdutoImportado(prod);
        if (id > 0) ++retorno.ProdutosNovos;
    }
    // O vínculo grava na hora, na conexão dele: a próxima nota do fornecedor
    // já acha o produto pelo código.
    if (id > 0 && !emitente.isEmpty() && !cprod.isEmpty())
        vinculos->grava(emitente, cprod, LimpaGTIN(prod.cEAN), prod.xProd, id);
    // The link is saved even when the product was found through an existing link, so its GTIN and
    // description are passed again with each import of that code.
    return id;
}

// ---------------------------------------------------------------------------
// Itens e impostos

void TNFImportModel::GravaItensImportados(TQuorDB& db, const TNFe& nfe, int idNF, bool propria,
                                          const QString& emitente, TRetornoImportNF& retorno)
{
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& det = nfe.Det.Items(i);
        const TProd& p = det.Prod;
        const TImposto& imp = det.Imposto;

        // The product has to be resolved before the item is inserted, since ID_PRODUTO and ID_TRIB
        // are part of that row.
        const int idProduto = ResolveProduto(db, p, propria, emitente, retorno);
        int idTrib = 0;
        if (idProduto > 0) {
            TQuorQuery& t = db.Query2;
            // The tax profile is read from the product as it is registered now, not from the file.
            // The taxes themselves come from the XML further down, so this ID is a pointer to the
            // registration and does not recalculate anything.
            t.SetSQL(QStringLiteral("SELECT ID_TRIB FROM PRODUTOS WHERE ID = :ID"));
            t.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
            t.Open();
            idTrib = t.Eof() ? 0 : t.Fields(0).AsInteger();
            t.Close();
        }

        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_ITENS"));
        q.AddSQL(QStringLiteral("  (ID_NF, NITEM, ID_PRODUTO, ID_TRIB, CPROD, CEAN, CBARRA, XPROD, NCM, CEST, CBENEF, CFOP,"));
        q.AddSQL(QStringLiteral("   EXTIPI, UCOM, QCOM, VUNCOM, CEANTRIB, CBARRATRIB, UTRIB, QTRIB, VUNTRIB, VPROD, VDESC,"));
        q.AddSQL(QStringLiteral("   VFRETE, VSEG, VOUTRO, INDTOT, ORIG, CSOSN_CST, INDESCALA, CNPJFAB, NFCI, NRECOPI,"));
        q.AddSQL(QStringLiteral("   INFADPROD, XPED, NITEMPED, IPI_CST, IPI_PORCENT, IPI_VBC, IPI_VALOR, IPI_CENQ, IPI_CLENQ,"));
        q.AddSQL(QStringLiteral("   IPI_CNPJPROD, IPI_CSELO, IPI_QSELO, IPI_QUNID, IPI_VUNID, II_VBC, II_VDESPADU, II_VII,"));
        q.AddSQL(QStringLiteral("   II_VIOF, VTOTTRIB)"));
        q.AddSQL(QStringLiteral("VALUES"));
        q.AddSQL(QStringLiteral("  (:ID_NF, :NITEM, :ID_PRODUTO, :ID_TRIB, :CPROD, :CEAN, :CBARRA, :XPROD, :NCM, :CEST, :CBENEF, :CFOP,"));
        q.AddSQL(QStringLiteral("   :EXTIPI, :UCOM, :QCOM, :VUNCOM, :CEANTRIB, :CBARRATRIB, :UTRIB, :QTRIB, :VUNTRIB, :VPROD, :VDESC,"));
        q.AddSQL(QStringLiteral("   :VFRETE, :VSEG, :VOUTRO, :INDTOT, :ORIG, :CSOSN_CST, :INDESCALA, :CNPJFAB, :NFCI, :NRECOPI,"));
        q.AddSQL(QStringLiteral("   :INFADPROD, :XPED, :NITEMPED, :IPI_CST, :IPI_PORCENT, :IPI_VBC, :IPI_VALOR, :IPI_CENQ, :IPI_CLENQ,"));
        q.AddSQL(QStringLiteral("   :IPI_CNPJPROD, :IPI_CSELO, :IPI_QSELO, :IPI_QUNID, :IPI_VUNID, :II_VBC, :II_VDESPADU, :II_VII,"));
        q.AddSQL(QStringLiteral("   :II_VIOF, :VTOTTRIB)"));
        q.AddSQL(QStringLiteral("RETURNING(ID)"));
        // Looks up a parameter by name in whatever statement q holds at the moment of the call.
        // Because q is captured by reference, this one lambda also serves the tax and fuel inserts
        // below, after each has replaced the SQL.
        auto par = [&q](const char* nome) -> TParametro& { return q.ParamByName(QString::fromLatin1(nome)); };
        par("ID_NF").SetInteger(idNF);
        // Uses the item number from the file when there is one, otherwise the position counted
        // from 1: the third item without a number (i = 2) gets 3.
        par("NITEM").SetInteger(p.nItem > 0 ? p.nItem : i + 1);
        // An unresolved product goes in as null rather than 0, since 0 is how this code says "not
        // found" and is not a product ID.
        if (idProduto > 0) par("ID_PRODUTO").SetInteger(idProduto);
        else par("ID_PRODUTO").Clear();
        if (idTrib > 0) par("ID_TRIB").SetInteger(idTrib);
        else par("ID_TRIB").Clear();
        // Code, description, units and prices come from the file even when a product was matched.
        // The item thus shows what the note said, and later changes to the product registration do
        // not alter it.
        par("CPROD").SetString(T(p.cProd, 60));
        par("CEAN").SetString(LimpaGTIN(p.cEAN));
        par("CBARRA").SetString(p.cBarra.trimmed());
        par("XPROD").SetString(T(p.xProd, 120));
        par("NCM").SetString(Digitos(p.NCM));
        par("CEST").SetString(Digitos(p.CEST));
        par("CBENEF").SetString(p.cBenef.trimmed());
        par("CFOP").SetString(Digitos(p.CFOP));
        par("EXTIPI").SetString(p.EXTIPI.trimmed());
        par("UCOM").SetString(T(p.uCom, 6));
        par("QCOM").SetCurrency(p.qCom);
        par("VUNCOM").SetCurrency(Currency::DeDouble(p.vUnCom));
        par("CEANTRIB").SetString(LimpaGTIN(p.cEANTrib));
        par("CBARRATRIB").SetString(p.cBarraTrib.trimmed());
        par("UTRIB").SetString(T(p.uTrib, 6));
        par("QTRIB").SetCurrency(p.qTrib);
        par("VUNTRIB").SetCurrency(Currency::DeDouble(p.vUnTrib));
        par("VPROD").SetCurrency(p.vProd);
        par("VDESC").SetCurrency(p.vDesc);
        par("VFRETE").SetCurrency(p.vFrete);
        par("VSEG").SetCurrency(p.vSeg);
        par("VOUTRO").SetCurrency(p.vOutro);
        par("INDTOT").SetInteger(Codigo(indTotToStr(p.indTot), 1));
        par("ORIG").SetInteger(Codigo(OrigemMercadoriaToStr(imp.ICMS.orig), 0));
        const QString csosn = CSOSNIcmsToStr(imp.ICMS.CSOSN).trimmed();
        // One numeric column holds either code. A filled CSOSN wins, so "102" is stored as 102;
        // otherwise the CST is used, so "60" gives 60 and "00" gives 0. Cutting the CST to two
        // characters matters because text with a suffix, say "10abc", would fail the numeric
        // conversion and fall to the default 0.
        par("CSOSN_CST").SetInteger(Codigo(!csosn.isEmpty() ? csosn : CSTIcmsToStr(imp.ICMS.CST).trimmed().left(2), 0));
        const QString escala = indEscalaToStr(p.indEscala).trimmed();
        // Other texts from the converter, blank included, are stored as an empty string, so the
        // column holds S, N or nothing.
        par("INDESCALA").SetString(escala == QStringLiteral("S") || escala == QStringLiteral("N") ? escala : QString());
        par("CNPJFAB").SetString(Tools->LimpaDoc(p.CNPJFab));
        par("NFCI").SetString(p.nFCI.trimmed());
        par("NRECOPI").SetString(p.nRECOPI.trimmed());
        par("INFADPROD").SetString(det.infAdProd.trimmed().left(500));
        par("XPED").SetString(T(p.xPed, 60));
        par("NITEMPED").SetInteger(Codigo(p.nItemPed, 0));
        const TIPI& ipi = imp.IPI;
        // With no framing code and no amounts, the item is taken as having no IPI and the CST is
        // null. Storing a number there would confuse it with a real CST, since "00" also converts
        // to 0. One filled field is enough to keep the CST: cEnq "999" with zero amounts still
        // records it.
        if (ipi.cEnq.trimmed().isEmpty() && ipi.vIPI <= Currency() && ipi.vBC <= Currency() && ipi.pIPI <= Currency() &&
            ipi.qUnid <= Currency())
            par("IPI_CST").Clear();
        else
            par("IPI_CST").SetInteger(Codigo(CSTIPIToStr(ipi.CST), 0));
        par("IPI_PORCENT").SetCurrency(ipi.pIPI);
        par("IPI_VBC").SetCurrency(ipi.vBC);
        par("IPI_VALOR").SetCurrency(ipi.vIPI);
        par("IPI_CENQ").SetString(ipi.cEnq.trimmed());
        par("IPI_CLENQ").SetString(ipi.clEnq.trimmed());
        par("IPI_CNPJPROD").SetString(Tools->LimpaDoc(ipi.CNPJProd));
        par("IPI_CSELO").SetString(ipi.cSelo.trimmed().left(60));
        par("IPI_QSELO").SetInteger(ipi.qSelo);
        par("IPI_QUNID").SetCurrency(ipi.qUnid);
        par("IPI_VUNID").SetCurrency(ipi.vUnid);
        par("II_VBC").SetCurrency(imp.II.vBC);
        par("II_VDESPADU").SetCurrency(imp.II.vDespAdu);
        par("II_VII").SetCurrency(imp.II.vII);
        par("II_VIOF").SetCurrency(imp.II.vIOF);
        par("VTOTTRIB").SetCurrency(imp.vTotTrib);
        // Open is used instead of ExecSQL because RETURNING makes the insert give back a row. That
        // ID is what the tax and fuel rows below use to point to this item, so the item must go in
        // first.
        q.Open();
        const int idItem = q.Fields(0).AsInteger();
        q.Close();

        // ICMS (sempre, qualquer que seja o CST).
        const TICMS& m = imp.ICMS;
        const TICMSUFDest& d = imp.ICMSUFDest;
        // Column name and value sit side by side, and this one list drives the column names, the
        // parameter names and the assignment loop. A new decimal field needs just one more pair
        // here, provided the column exists in NF_ITEM_ICMS. The DIF_ columns come from a different
        // XML group, the ICMS due to the destination state.
        const QList<QPair<const char*, Currency>> valores = {
            {"VBC", m.vBC}, {"PICMS", m.pICMS}, {"VICMS", m.vICMS}, {"PREDBC", m.pRedBC}, {"PFCP", m.pFCP},
            {"VFCP", m.vFCP}, {"VBCFCP", m.vBCFCP}, {"PMVAST", m.pMVAST}, {"PREDBCST", m.pRedBCST},
            {"VBCST", m.vBCST}, {"PICMSST", m.pICMSST}, {"VICMSST", m.vICMSST}, {"VBCFCPST", m.vBCFCPST},
            {"PFCPST", m.pFCPST}, {"VFCPST", m.vFCPST}, {"PST", m.pST}, {"VBCSTRET", m.vBCSTRet},
            {"VICMSSTRET", m.vICMSSTRet}, {"PCREDSN", m.pCredSN}, {"VCREDICMSSN", m.vCredICMSSN},
            {"VICMSDESON", m.vICMSDeson}, {"VICMSSTDESON", m.vICMSSTDeson}, {"VICMSOP", m.vICMSOp},
            {"PDIF", m.pDif}, {"VICMSDIF", m.vICMSDif}, {"PFCPDIF", m.pFCPDif}, {"VFCPDIF", m.vFCPDif},
            {"VFCPEFET", m.vFCPEfet}, {"VBCFCPSTRET", m.vBCFCPSTRet}, {"PFCPSTRET", m.pFCPSTRet},
            {"VFCPSTRET", m.vFCPSTRet}, {"VICMSSUBSTITUTO", m.vICMSSubstituto}, {"PREDBCEFET", m.pRedBCEfet},
            {"VBCEFET", m.vBCEfet}, {"PICMSEFET", m.pICMSEfet}, {"VICMSEFET", m.vICMSEfet}, {"PBCOP", m.pBCOp},
            {"VBCSTDEST", m.vBCSTDest}, {"VICMSSTDEST", m.vICMSSTDest}, {"QBCMONO", m.qBCMono},
            {"ADREMICMS", m.adRemICMS}, {"VICMSMONO", m.vICMSMono}, {"QBCMONORETEN", m.qBCMonoReten},
            {"ADREMICMSRETEN", m.adRemICMSReten}, {"VICMSMONORETEN", m.vICMSMonoReten}, {"QBCMONORET", m.qBCMonoRet},
            {"ADREMICMSRET", m.adRemICMSRet}, {"VICMSMONORET", m.vICMSMonoRet}, {"PREDADREM", m.pRedAdRem},
            {"VICMSMONOOP", m.vICMSMonoOp}, {"VICMSMONODIF", m.vICMSMonoDif}, {"DIF_VBCUFDEST", d.vBCUFDest},
            {"DIF_VBCFCPUFDEST", d.vBCFCPUFDest}, {"DIF_PFCPUFDEST", d.pFCPUFDest},
            {"DIF_PICMSUFDEST", d.pICMSUFDest}, {"DIF_PICMSINTER", d.pICMSInter},
            {"DIF_PICMSINTERPART", d.pICMSInterPart}, {"DIF_VFCPUFDEST", d.vFCPUFDest},
            {"DIF_VICMSUFDEST", d.vICMSUFDest}, {"DIF_VICMSUFREMET", d.vICMSUFRemet},
        };
        // These columns are not decimals, so they stay outside the list above. A name added here
        // also needs its own par(...) assignment below, because the loop over valores does not
        // reach it.
        QStringList colunas = {QStringLiteral("ID_ITEM"), QStringLiteral("MODBC"), QStringLiteral("MODBCST"),
                               QStringLiteral("MOTDESICMS"), QStringLiteral("MOTDESICMSST"), QStringLiteral("UFST"),
                               QStringLiteral("MOTREDADREM"), QStringLiteral("CBENEFRBC")};
        for (const auto& v : valores) colunas << QString::fromLatin1(v.first);
        QStringList parametros;
        // Parameters are derived from the columns in the same order, ID_ITEM giving :ID_ITEM, so
        // the two halves of the INSERT cannot drift apart.
        for (const QString& c : colunas) parametros << QStringLiteral(":") + c;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_ITEM_ICMS (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(")"));
        q.AddSQL(QStringLiteral("VALUES (") + parametros.join(QStringLiteral(", ")) + QStringLiteral(")"));
        par("ID_ITEM").SetInteger(idItem);
        par("MODBC").SetInteger(Codigo(modBCToStr(m.modBC), 0));
        par("MODBCST").SetInteger(Codigo(modBCSTToStr(m.modBCST), 0));
        // The reason code goes with its amount: when vICMSDeson is zero the column is null,
        // whatever value the enum holds. The ST reason and the ad rem reduction reason below
        // follow the same rule.
        if (m.vICMSDeson > Currency()) par("MOTDESICMS").SetInteger(Codigo(motDesICMSToStr(m.motDesICMS), 0));
        else par("MOTDESICMS").Clear();
        if (m.vICMSSTDeson > Currency()) par("MOTDESICMSST").SetInteger(Codigo(motDesICMSToStr(m.motDesICMSST), 0));
        else par("MOTDESICMSST").Clear();
        if (m.pRedAdRem > Currency()) par("MOTREDADREM").SetInteger(Codigo(motRedAdRemToStr(m.motRedAdRem), 0));
        else par("MOTREDADREM").Clear();
        par("UFST").SetString(m.UFST.trimmed());
        par("CBENEFRBC").SetString(m.cBenefRBC.trimmed());
        for (const auto& v : valores) par(v.first).SetCurrency(v.second);
        q.ExecSQL();

        // PIS e COFINS (com a substituição).
        auto indSoma = [](const QString& texto, TParametro& p) {
            const QString t = texto.trimmed();
            if (t == QStringLiteral("1")) p.SetInteger(1);
            else if (t == QStringLiteral("0")) p.SetInteger(0);
            else p.Clear();
        };
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID_ITEM, CST, VBC, PPIS, VPIS, QBCPROD, VALIQPROD, ST_VBC,"));
        q.AddSQL(QStringLiteral("  ST_PPIS, ST_QBCPROD, ST_VALIQPROD, ST_VPIS, ST_INDSOMA)"));
        q.AddSQL(QStringLiteral("VALUES (:ID_ITEM, :CST, :VBC, :PPIS, :VPIS, :QBCPROD, :VALIQPROD, :ST_VBC,"));
        q.AddSQL(QStringLiteral("  :ST_PPIS, :ST_QBCPROD, :ST_VALIQPROD, :ST_VPIS, :ST_INDSOMA)"));
        // The regular contribution and its substitution share one row: the plain columns come from
        // the PIS group and the ST_ columns from PISST. The COFINS insert further down has the
        // same shape.
        par("ID_ITEM").SetInteger(idItem);
        par("CST").SetInteger(Codigo(CSTPisToStr(imp.PIS.CST), 0));
        par("VBC").SetCurrency(imp.PIS.vBC);
        par("PPIS").SetCurrency(imp.PIS.pPIS);
        par("VPIS").SetCurrency(imp.PIS.vPIS);
        par("QBCPROD").SetCurrency(imp.PIS.qBCProd);
        par("VALIQPROD").SetCurrency(imp.PIS.vAliqProd);
        par("ST_VBC").SetCurrency(imp.PISST.vBC);
        par("ST_PPIS").SetCurrency(imp.PISST.pPIS);
        par("ST_QBCPROD").SetCurrency(imp.PISST.qBCProd);
        par("ST_VALIQPROD").SetCurrency(imp.PISST.vAliqProd);
        par("ST_VPIS").SetCurrency(imp.PISST.vPIS);
        indSoma(indSomaPISSTToStr(imp.PISST.indSomaPISST), par("ST_INDSOMA"));
        q.ExecSQL();

        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_ITEM_COFINS (ID_ITEM, CST, VBC, PCOFINS, VCOFINS, QBCPROD, VALIQPROD,"));
        q.AddSQL(QStringLiteral("  ST_VBC, ST_PCOFINS, ST_QBCPROD, ST_VALIQPROD, ST_VCOFINS, ST_INDSOMA)"));
        q.AddSQL(QStringLiteral("VALUES (:ID_ITEM, :CST, :VBC, :PCOFINS, :VCOFINS, :QBCPROD, :VALIQPROD,"));
        q.AddSQL(QStringLiteral("  :ST_VBC, :ST_PCOFINS, :ST_QBCPROD, :ST_VALIQPROD, :ST_VCOFINS, :ST_INDSOMA)"));
        par("ID_ITEM").SetInteger(idItem);
        par("CST").SetInteger(Codigo(CSTCofinsToStr(imp.COFINS.CST), 0));
        par("VBC").SetCurrency(imp.COFINS.vBC);
        par("PCOFINS").SetCurrency(imp.COFINS.pCOFINS);
        par("VCOFINS").SetCurrency(imp.COFINS.vCOFINS);
        par("QBCPROD").SetCurrency(imp.COFINS.qBCProd);
        par("VALIQPROD").SetCurrency(imp.COFINS.vAliqProd);
        par("ST_VBC").SetCurrency(imp.COFINSST.vBC);
        par("ST_PCOFINS").SetCurrency(imp.COFINSST.pCOFINS);
        par("ST_QBCPROD").SetCurrency(imp.COFINSST.qBCProd);
        par("ST_VALIQPROD").SetCurrency(imp.COFINSST.vAliqProd);
        par("ST_VCOFINS").SetCurrency(imp.COFINSST.vCOFINS);
        indSoma(indSomaCOFINSSTToStr(imp.COFINSST.indSomaCOFINSST), par("ST_INDSOMA"));
        q.ExecSQL();

        // IBS/CBS e IS: a linha vai sempre; -1 marca o grupo ausente.
        const TIBSCBS& r = imp.IBSCBS;
        const TgIBSCBS& g = r.gIBSCBS;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_ITEM_IBSCBS (ID_ITEM, CST, CCLASSTRIB, VBC, PIBSUF, VIBSUF, PIBSMUN, VIBSMUN,"));
        q.AddSQL(QStringLiteral("  VIBS, PCBS, VCBS, PRED_IBS, PALIQEFET_IBSUF, PALIQEFET_IBSMUN, PRED_CBS, PALIQEFET_CBS,"));
        q.AddSQL(QStringLiteral("  IS_CST, IS_CCLASSTRIB, IS_VBC, IS_PALIQ, IS_VALOR)"));
        q.AddSQL(QStringLiteral("VALUES (:ID_ITEM, :CST, :CCLASSTRIB, :VBC, :PIBSUF, :VIBSUF, :PIBSMUN, :VIBSMUN,"));
        q.AddSQL(QStringLiteral("  :VIBS, :PCBS, :VCBS, :PRED_IBS, :PALIQEFET_IBSUF, :PALIQEFET_IBSMUN, :PRED_CBS, :PALIQEFET_CBS,"));
        q.AddSQL(QStringLiteral("  :IS_CST, :IS_CCLASSTRIB, :IS_VBC, :IS_PALIQ, :IS_VALOR)"));
        par("ID_ITEM").SetInteger(idItem);
        // The default is -1 and not 0 because a CST of "000" converts to 0 and is a real code.
        // Anyone reading this column has to test for a negative value, not for zero, to know that
        // the group was missing; IS_CST follows the same convention.
        par("CST").SetInteger(Codigo(CSTIBSCBSToStr(r.CST), -1));
        par("CCLASSTRIB").SetString(r.cClassTrib.trimmed());
        par("VBC").SetCurrency(C4(g.vBC));
        par("PIBSUF").SetCurrency(C4(g.gIBSUF.pIBSUF));
        par("VIBSUF").SetCurrency(C4(g.gIBSUF.vIBSUF));
        par("PIBSMUN").SetCurrency(C4(g.gIBSMun.pIBSMun));
        par("VIBSMUN").SetCurrency(C4(g.gIBSMun.vIBSMun));
        par("VIBS").SetCurrency(C4(g.vIBS));
        par("PCBS").SetCurrency(C4(g.gCBS.pCBS));
        par("VCBS").SetCurrency(C4(g.gCBS.vCBS));
        // The table has a single reduction column for the IBS, filled from the state group. The
        // effective rates, in contrast, have separate columns for state and municipality.
        par("PRED_IBS").SetCurrency(C4(g.gIBSUF.gRed.pRedAliq));
        par("PALIQEFET_IBSUF").SetCurrency(C4(g.gIBSUF.gRed.pAliqEfet));
        par("PALIQEFET_IBSMUN").SetCurrency(C4(g.gIBSMun.gRed.pAliqEfet));
        par("PRED_CBS").SetCurrency(C4(g.gCBS.gRed.pRedAliq));
        par("PALIQEFET_CBS").SetCurrency(C4(g.gCBS.gRed.pAliqEfet));
        par("IS_CST").SetInteger(Codigo(imp.IS.CSTIS, -1));
        par("IS_CCLASSTRIB").SetString(imp.IS.cClassTribIS.trimmed());
        par("IS_VBC").SetCurrency(C4(imp.IS.vBCIS));
        par("IS_PALIQ").SetCurrency(C4(imp.IS.pIS));
        par("IS_VALOR").SetCurrency(C4(imp.IS.vIS));
        q.ExecSQL();

        // Combustível, só com o código da ANP.
        const TComb& comb = p.comb;
        // Here an item without an ANP code gets no row at all, unlike the IBS/CBS insert, which
        // writes a row even when the group is missing.
        if (comb.cProdANP > 0) {
            q.ClearSQL();
            q.AddSQL(QStringLiteral("INSERT INTO NF_ITEM_COMB (ID_ITEM, CPRODANP, DESCANP, PGLP, PGNN, PGNI, VPART, PBIO,"));
            q.AddSQL(QStringLiteral("  CODIF, QTEMP, UFCONS, CIDE_QBCPROD, CIDE_VALIQPROD, CIDE_VCIDE)"));
            q.AddSQL(QStringLiteral("VALUES (:ID_ITEM, :CPRODANP, :DESCANP, :PGLP, :PGNN, :PGNI, :VPART, :PBIO,"));
            q.AddSQL(QStringLiteral("  :CODIF, :QTEMP, :UFCONS, :CIDE_QBCPROD, :CIDE_VALIQPROD, :CIDE_VCIDE)"));
            q.AddSQL(QStringLiteral("RETURNING(ID)"));
            par("ID_ITEM").SetInteger(idItem);
            par("CPRODANP").SetInteger(comb.cProdANP);
            par("DESCANP").SetString(T(comb.descANP, 95));
            par("PGLP").SetCurrency(comb.pGLP);
            par("PGNN").SetCurrency(comb.pGNn);
            par("PGNI").SetCurrency(comb.pGNi);
            par("VPART").SetCurrency(comb.vPart);
            par("PBIO").SetCurrency(comb.pBio);
            par("CODIF").SetString(comb.CODIF.trimmed());
            par("QTEMP").SetCurrency(comb.qTemp);
            par("UFCONS").SetString(comb.UFCons.trimmed());
            par("CIDE_QBCPROD").SetCurrency(comb.CIDE.qBCProd);
            par("CIDE_VALIQPROD").SetCurrency(comb.CIDE.vAliqProd);
            par("CIDE_VCIDE").SetCurrency(comb.CIDE.vCIDE);
            q.Open();
            // The ID of the fuel row ties the origin rows to it, so it is read and the result
            // closed before the loop reuses q for other SQL.
            const int idComb = q.Fields(0).AsInteger();
            q.Close();
            for (int o = 0; o < comb.origComb.Count(); ++o) {
                const TorigCombCollectionItem& orig = comb.origComb.Items(o);
                q.SetSQL(QStringLiteral("INSERT INTO NF_ITEM_COMB_ORIG (ID_COMB, INDIMPORT, CUFORIG, PORIG) "
                                        "VALUES (:ID_COMB, :INDIMPORT, :CUFORIG, :PORIG)"));
                par("ID_COMB").SetInteger(idComb);
                par("INDIMPORT").SetInteger(Codigo(indImportToStr(orig.indImport), 0));
                par("CUFORIG").SetInteger(orig.cUFOrig);
                par("PORIG").SetCurrency(orig.pOrig);
                q.ExecSQL();
            }
        }
    }
}

// Inserts the volumes of either kind of note, own or supplier's. A volume goes in before its seals
// because NF_VOL_LACRE points to the ID returned by the insert. It runs inside the caller's
// transaction and commits nothing.
void TNFImportModel::GravaVolumesImportados(TQuorDB& db, const TNFe& nfe, int idNF)
{
    TQuorQuery& q = db.Query;
    for (int i = 0; i < nfe.Transp.Vol.Count(); ++i) {
        const TVolCollectionItem& v = nfe.Transp.Vol.Items(i);
        q.SetSQL(QStringLiteral("INSERT INTO NF_VOL (ID_NF, QVOL, ESP, MARCA, NVOL, PESOL, PESOB) "
                                "VALUES (:ID_NF, :QVOL, :ESP, :MARCA, :NVOL, :PESOL, :PESOB) RETURNING(ID)"));
        q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("QVOL")).SetInteger(v.qVol);
        q.ParamByName(QStringLiteral("ESP")).SetString(T(v.esp, 60));
        q.ParamByName(QStringLiteral("MARCA")).SetString(T(v.marca, 60));
        q.ParamByName(QStringLiteral("NVOL")).SetString(T(v.nVol, 60));
        q.ParamByName(QStringLiteral("PESOL")).SetCurrency(v.pesoL);
        q.ParamByName(QStringLiteral("PESOB")).SetCurrency(v.pesoB);
        q.Open();
        const int idVol = q.Fields(0).AsInteger();
        q.Close();
        // The loop over seals reuses q, which is why the ID was copied to idVol and the result
        // closed first. A volume without seals just skips this loop.
        for (int l = 0; l < v.Lacres.Count(); ++l) {
            q.SetSQL(QStringLiteral("INSERT INTO NF_VOL_LACRE (ID_VOL, NLACRE) VALUES (:ID_VOL, :NLACRE)"));
            q.ParamByName(QStringLiteral("ID_VOL")).SetInteger(idVol);
            q.ParamByName(QStringLiteral("NLACRE")).SetString(T(v.Lacres.Items(l).nLacre, 60));
            q.ExecSQL();
        }
    }
}

// Writes payments, instalments and also the trailers, which have no method of their own.
// importaXML calls it for own notes: a draft return does not inherit the supplier's charge or
// trailers. The invoice data (number, original, discount, net) is not here, as it belongs to the
// NF header.
void TNFImportModel::GravaCobrancaImportada(TQuorDB& db, const TNFe& nfe, int idNF)
{
    TQuorQuery& q = db.Query;
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        const TpagCollectionItem& p = nfe.pag.Items(i);
        q.SetSQL(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, XPAG, VPAG, TBAND, CAUT, CNPJ_CREDENC, VTROCO) "
                                "VALUES (:ID_NF, :TPAG, :XPAG, :VPAG, :TBAND, :CAUT, :CNPJ_CREDENC, :VTROCO)"));
        q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
        // A payment type that does not convert to a number is recorded as 99, the layout's code
        // for "others", so the row keeps its amount.
        q.ParamByName(QStringLiteral("TPAG")).SetInteger(Codigo(tPagToStr(p.tPag), 99));
        q.ParamByName(QStringLiteral("XPAG")).SetString(T(p.xPag, 60));
        q.ParamByName(QStringLiteral("VPAG")).SetCurrency(p.vPag);
        q.ParamByName(QStringLiteral("TBAND")).SetInteger(Codigo(tBandToStr(p.tBand), 0));
        q.ParamByName(QStringLiteral("CAUT")).SetString(p.cAut.trimmed().left(128));
        q.ParamByName(QStringLiteral("CNPJ_CREDENC")).SetString(Tools->LimpaDoc(p.CNPJ));
        // The change belongs to the payment group as a whole, not to one payment, so it goes on
        // the first row and the others get zero. With two payments and 5.00 of change the rows
        // hold 5.00 and 0.00, and adding up the column still gives 5.00.
        q.ParamByName(QStringLiteral("VTROCO")).SetCurrency(i == 0 ? nfe.pag.vTroco : Currency());
        q.ExecSQL();
    }
    for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
        const TDupCollectionItem& d = nfe.Cobr.Dup.Items(i);
        q.SetSQL(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (:ID_NF, :NDUP, :DVENC, :VDUP)"));
        q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("NDUP")).SetString(T(d.nDup, 60));
        q.ParamByName(QStringLiteral("DVENC")).SetDate(d.dVenc);
        q.ParamByName(QStringLiteral("VDUP")).SetCurrency(d.vDup);
        q.ExecSQL();
    }
    for (int i = 0; i < nfe.Transp.Reboque.Count(); ++i) {
        const TReboqueCollectionItem& r = nfe.Transp.Reboque.Items(i);
        q.SetSQL(QStringLiteral("INSERT INTO NF_REBOQUE (ID_NF, PLACA, UF, RNTC) VALUES (:ID_NF, :PLACA, :UF, :RNTC)"));
        q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("PLACA")).SetString(r.placa.trimmed().left(7));
        q.ParamByName(QStringLiteral("UF")).SetString(r.UF.trimmed());
        q.ParamByName(QStringLiteral("RNTC")).SetString(r.RNTC.trimmed().left(20));
        q.ExecSQL();
    }
}

// Turns each referenced document into at most one NF_REF row. The first filled form decides the
// type: 1 for an NF-e key, 4 for a CT-e key, 2 for a paper note, 3 for a producer's note, 5 for an
// ECF coupon. Each type fills its own subset of columns.
void TNFImportModel::GravaReferenciasImportadas(TQuorDB& db, const TNFe& nfe, int idNF)
{
    TQuorQuery& q = db.Query;
    const auto dox = NovoDoxTools();
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i) {
        const TNFrefCollectionItem& r = nfe.Ide.NFref.Items(i);
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE, CUF, AAMM, CNPJCPF, IE, MODELO, SERIE, NNF,"));
        q.AddSQL(QStringLiteral("  ECF_MODELO, NECF, NCOO)"));
        q.AddSQL(QStringLiteral("VALUES (:ID_NF, :TIPO, :CHAVE, :CUF, :AAMM, :CNPJCPF, :IE, :MODELO, :SERIE, :NNF,"));
        q.AddSQL(QStringLiteral("  :ECF_MODELO, :NECF, :NCOO)"));
        // Sets the parameters to null first, because each branch below assigns only the fields of
        // its type. Without this, the columns of the other types would depend on whatever the
        // parameters held before.
        for (const QString& nome : q.ParamNames()) q.ParamByName(nome).Clear();
        q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
        int tipo = 0;
        if (!r.refNFe.trimmed().isEmpty()) {
            tipo = 1;
            q.ParamByName(QStringLiteral("CHAVE")).SetString(dox->ExtraiChave(r.refNFe));
        } else if (!r.refCTe.trimmed().isEmpty()) {
            tipo = 4;
            q.ParamByName(QStringLiteral("CHAVE")).SetString(dox->ExtraiChave(r.refCTe));
        } else if (r.RefNF.nNF >= 1) {
            tipo = 2;
            q.ParamByName(QStringLiteral("CUF")).SetInteger(r.RefNF.cUF);
            q.ParamByName(QStringLiteral("AAMM")).SetString(r.RefNF.AAMM.trimmed());
            q.ParamByName(QStringLiteral("CNPJCPF")).SetString(Tools->LimpaDoc(r.RefNF.CNPJ));
            q.ParamByName(QStringLiteral("MODELO")).SetString(QString::number(r.RefNF.mod));
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(r.RefNF.serie);
            q.ParamByName(QStringLiteral("NNF")).SetInteger(r.RefNF.nNF);
        } else if (r.RefNFP.nNF >= 1) {
            tipo = 3;
            q.ParamByName(QStringLiteral("CUF")).SetInteger(r.RefNFP.cUF);
            q.ParamByName(QStringLiteral("AAMM")).SetString(r.RefNFP.AAMM.trimmed());
            q.ParamByName(QStringLiteral("CNPJCPF")).SetString(Tools->LimpaDoc(r.RefNFP.CNPJCPF));
            q.ParamByName(QStringLiteral("IE")).SetString(IE(r.RefNFP.IE));
            q.ParamByName(QStringLiteral("MODELO")).SetString(r.RefNFP.mod.trimmed());
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(r.RefNFP.serie);
            q.ParamByName(QStringLiteral("NNF")).SetInteger(r.RefNFP.nNF);
        } else if (!r.RefECF.nCOO.trimmed().isEmpty()) {
            tipo = 5;
            q.ParamByName(QStringLiteral("ECF_MODELO")).SetString(ECFModRefToStr(r.RefECF.mod));
            q.ParamByName(QStringLiteral("NECF")).SetString(r.RefECF.nECF.trimmed());
            q.ParamByName(QStringLiteral("NCOO")).SetString(r.RefECF.nCOO.trimmed());
        }
        // An entry with none of the five forms filled is skipped before the insert runs, so no row
        // without a type is stored.
        if (tipo == 0) continue;
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ExecSQL();
    }
}

// ---------------------------------------------------------------------------
// Situação a confirmar

// A nota cuja situação só o arquivo diz (a resposta da SEFAZ sem assinatura)
// entra travada, sem protocolo; com os filhos, passa a "enviada sem
// resposta" (rejeitada com a versão sem desfecho no diário), e a consulta à
// SEFAZ dá a situação dela.
void TNFImportModel::AguardaConfirmacao(INF& nf, int cStat, const QString& xMotivo)
{
    nf.SetSITUACAO(snTransmitindo);
    nf.SetCSTAT(0);
    nf.SetNPROT(QString());
    nf.SetDATA_AUTORIZACAO(QDateTime());
    nf.SetXMOTIVO(QStringLiteral("Importada de arquivo: a situação que ele diz (%1) aguarda a confirmação da SEFAZ; "
                                 "consulte a nota.")
                      .arg(xMotivo.isEmpty() ? QStringLiteral("cStat %1").arg(cStat)
                                             : QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo)));
}

// Adds the signed text to the send log as if it had left without an answer, and then frees the
// header from the lock. reEnviando is the outcome that demands a query before anything else, so
// the note cannot be changed or sent afresh meanwhile. It uses the caller's transaction: log row
// and status appear together with the children or not at all.
void TNFImportModel::GravaEnvioAConfirmar(TQuorDB& db, const INF& nf, int idNF, const QString& digest, const TNFe& nfe)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, RESULTADO) "
                            "VALUES (:ID_NF, :CHAVE, :CNF, :TPEMIS, :EMISSAO, CURRENT_TIMESTAMP, :DIGEST, :XML, :RESULTADO)"));
    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("CHAVE")).SetString(nf.GetCHAVE());
    // In the 44-digit access key the numeric code takes the eight digits from index 35: 2 of
    // state, 4 of year and month, 14 of issuer, 2 of model, 3 of series, 9 of number and 1 of
    // emission type add up to 35. The last digit is the check digit. A piece reading "00001234"
    // gives 1234. This relies on importaXML having refused keys of another length.
    q.ParamByName(QStringLiteral("CNF")).SetInteger(nf.GetCHAVE().mid(35, 8).toInt());
    q.ParamByName(QStringLiteral("TPEMIS")).SetInteger(Codigo(TipoEmissaoToStr(nfe.Ide.tpEmis), 1));
    q.ParamByName(QStringLiteral("EMISSAO")).SetDateTime(nfe.Ide.dEmi);
    q.ParamByName(QStringLiteral("DIGEST")).SetString(digest.left(64));
    q.ParamByName(QStringLiteral("XML")).SetString(nf.GetXML());
    q.ParamByName(QStringLiteral("RESULTADO")).SetInteger(reEnviando);
    q.ExecSQL();
    // The header was saved as snTransmitindo and becomes snRejeitada here, now that the log row
    // guards the note. If it stayed in transmission it would look as though some station were
    // still sending it.
    q.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = :SITUACAO WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(snRejeitada);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.ExecSQL();
}

// ---------------------------------------------------------------------------
// Cancelamento ao lado

// Os arquivos do cancelamento que o sistema grava ao lado do XML da nota (a
// exportação e o pacote do contador; o do evento exportado) só valem depois
// de conferidos a chave, o evento, a situação e a assinatura. O primeiro
// aceito faz a nota entrar cancelada; os outros conteúdos (uma cópia da
// autorização, o cancelamento de outra nota, um evento recusado, uma
// assinatura que não confere) ficam de lado com o motivo no aviso, e a nota
// entra autorizada. O protocolo da autorização fica na nota.
QStringList TNFImportModel::CancelamentosAoLado(const QString& arquivo, const QString& chave)
{
    // The search goes by access key in the folder of the imported file, so the name of that file
    // does not matter. Up to two paths come back, in the order of the suffixes, and LeCancelamento
    // tries them in that order. Being found says nothing about their content.
    const QDir pasta = QFileInfo(arquivo).absoluteDir();
    QStringList r;
    for (const QString& sufixo : {QStringLiteral("_cancelada.xml"), QStringLiteral("-nfe-cancelada.xml")})
        if (const QString nome = pasta.filePath(chave + sufixo); QFileInfo(nome).isFile()) r << nome;
    return r;
}

// Called from importaXML for a note whose authorization is already confirmed, and may change the
// state just given to it. A confirmed cancellation makes it cancelled, an accepted but unconfirmed
// one sends it back to waiting, and refused files leave it authorized with a warning. The first
// accepted file, confirmed or not, ends the search.
void TNFImportModel::LeCancelamento(const QString& arquivo, INF& nf, TRetornoImportNF& retorno,
                                    const documento::TDocumentoConferido& conferido)
{
    // The event is checked against this note's key, digest and issuer, which is how a cancellation
    // of some other note gets refused.
    const documento::TDocumentoProprio proprio{documento::TTipoProprio::NFe, retorno.Chave, conferido.Digest,
                                               conferido.Emitente};
    QStringList recusas;
    for (const QString& nome : CancelamentosAoLado(arquivo, retorno.Chave)) {
        const documento::TEventoConferido c =
            documento::ConfereArquivoEventoProprio(nome, proprio, documento::TEventoProprio::Cancelamento);
        if (!c.Aceito) {
            // A refusal does not end the loop, since the second file may be the good one. The
            // reasons are shown just when no file is accepted; both later exits leave them out.
            recusas << documento::MensagemArquivoRecusado(nome, c);
            continue;
        }
        if (!c.Confirmado) {
            // O cancelamento que só o arquivo diz não faz a nota cancelada: ela
            // fica à espera da consulta, que traz a situação da SEFAZ.
            AguardaConfirmacao(nf, c.cStat, c.xMotivo);
            const QString nomeNota = retorno.Modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
            retorno.Aviso = QStringLiteral("O cancelamento em \"%1\" não traz a resposta assinada da SEFAZ; a %2 não "
                                           "entrou como cancelada.")
                                .arg(QFileInfo(nome).fileName(), nomeNota);
            return;
        }
        // From here the cancellation stands: 4 is the cancelled situation. NPROT and the
        // authorization date are left alone, so the note keeps its authorization data and the
        // cancellation's protocol travels in Cancelamento to the event row. The event cannot be
        // inserted yet because the note has no ID at this point.
        nf.SetXML_CANCELADO(c.XML);
        nf.SetSITUACAO(4);
        nf.SetCSTAT(c.cStat);
        nf.SetXMOTIVO(c.xMotivo);
        retorno.cStat = c.cStat;
        Cancelamento = c;
        return;
    }
    // No neighbouring file found is the ordinary case and gives no warning.
    if (recusas.isEmpty()) return;
    const QString nome = retorno.Modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    retorno.Aviso = recusas.join(QLatin1Char(' ')) +
                    QStringLiteral(" A %1 entrou como autorizada; confira a situação dela na SEFAZ.").arg(nome);
}

// ---------------------------------------------------------------------------
// Um arquivo

// Endereço de um local de entrega/retirada no registro.
template <typename Setter>
void PoeLocal(const TLocal& l, Setter poe)
{
    // The setter receives thirteen positional values, most of them QString, so swapping two
    // neighbours in a lambda still compiles and silently exchanges columns. The order is document,
    // name, street, number, complement, district, city code, city, state, postal code, phone,
    // email and state registration. Both lambdas in importaXML must keep it.
    poe(Tools->LimpaDoc(l.CNPJCPF), T(l.xNome, 60), T(l.xLgr, 60), T(l.nro, 60), T(l.xCpl, 60), T(l.xBairro, 60),
        l.cMun, T(l.xMun, 60), l.UF.trimmed(), l.CEP, Digitos(l.fone), l.email.trimmed(), IE(l.IE));
}

// Runs the import from file to commit. First come the checks that write nothing: file, form, key,
// status, duplicate, ownership and signature. Then the client and the header are written, and at
// the end the children. retorno.Chave is the key of the file in both paths, even when the note
// created is a draft return with a different number.
bool TNFImportModel::importaXML(const QString& arquivoXML, TRetornoImportNF& retorno)
{
    limpaRetorno(retorno);
    // A cancellation left from an earlier import on this object would otherwise be written as an
    // event of the present note.
    Cancelamento.reset();
    if (!QFileInfo::exists(arquivoXML)) {
        retorno.Mensagem = QStringLiteral("Arquivo não encontrado.");
        return false;
    }
    auto dox = std::make_unique<TDoxNFe>();
    QString texto;
    // A árvore do arquivo, lida uma vez: o schema, a assinatura e o leitor
    // trabalham nela (fica com a nota lida, que vive com dox).
    _xmlDoc* lida = nullptr;
    try {
        // o tamanho antes de ler; itens e números antes da leitura completa
        texto = LerArquivoXmlDFe(arquivoXML);
        // Counting the det elements in the raw text is done before the tree is built, so an
        // oversized file is turned away before the costlier parsing.
        if (ContarElementosXml(texto, QStringLiteral("det"), MaximoItensNFe) > MaximoItensNFe) {
            retorno.Mensagem = QStringLiteral("O XML tem mais de %1 itens, o máximo de uma NF-e: não foi importado.")
                                   .arg(MaximoItensNFe);
            return false;
        }
        // os números e a forma oficial do arquivo inteiro antes de qualquer leitura dele
        TArvoreDeFora arvore;
        if (const QString forma = DocumentoComum::LeNaFormaOficial(texto, TTipoArquivoDFe::NFe, arvore);
            !forma.isEmpty()) {
            retorno.Mensagem = forma;
            return false;
        }
        // A well-formed file of another kind, such as an event, does not enter this block. The
        // collection then stays empty and the Count() test below gives the message about the
        // missing note, instead of a reading error.
        if (DocumentoComum::TrazDocumento(arvore.get(), TTipoArquivoDFe::NFe)) {
            // The plain pointer is taken before release() hands the tree over, since arvore no
            // longer has it afterwards. It stays usable for as long as dox lives and is needed
            // again for the signature check, so dox must not be destroyed or reloaded before that.
            lida = arvore.get();
            const QString doArquivo = TextoDaRaiz(lida, texto);
            dox->NotasFiscais().CarregaDaArvore(arvore.release(), doArquivo);
        }
    } catch (const std::exception& e) {
        retorno.Mensagem = QStringLiteral("Não foi possível ler o XML: ") + TextoErro(e);
        return false;
    }
    if (dox->NotasFiscais().Count() == 0) {
        retorno.Mensagem = QStringLiteral("O arquivo não contém uma NF-e/NFC-e (evento ou XML de outro tipo).");
        return false;
    }
    // The first note of the collection is the one imported. nota and nfe are references into dox,
    // valid to the end of this method.
    NotaFiscal& nota = dox->NotasFiscais().Items(0);
    const TNFe& nfe = nota.NFe();
    const auto ferramentas = NovoDoxTools();
    // Model, series, number and key are filled before the refusals below, so a caller can still
    // tell which note was turned away.
    retorno.Modelo = nfe.Ide.mod;
    retorno.Serie = QString::number(nfe.Ide.serie);
    retorno.Numero = nfe.Ide.nNF;
    retorno.cStat = nfe.procNFe.cStat;
    retorno.Chave = ferramentas->ExtraiChave(nfe.infNFe.ID);
    if (retorno.Modelo != 55 && retorno.Modelo != 65) {
        retorno.Mensagem = QStringLiteral("Modelo %1 não é NF-e (55) nem NFC-e (65).").arg(retorno.Modelo);
        return false;
    }
    if (retorno.Chave.size() != 44) {
        retorno.Mensagem = QStringLiteral("XML sem chave de acesso válida.");
        return false;
    }
    const int cStat = retorno.cStat;
    // Status 0 means that the file has no protocol. Among the four accepted codes, a confirmed 101
    // enters as cancelled and the other three as authorized.
    if (cStat != 100 && cStat != 101 && cStat != 120 && cStat != 150) {
        if (cStat == 0)
            retorno.Mensagem = QStringLiteral("XML sem protocolo de autorização (não foi transmitido ou é um rascunho).");
        else
            retorno.Mensagem = QStringLiteral("Situação %1 na SEFAZ: %2. Só entram 100, 101, 120 e 150.")
                                   .arg(cStat)
                                   .arg(nfe.procNFe.xMotivo.trimmed());
        return false;
    }
    auto nfModel = NovoNFModel();
    // A key already registered stops the import, with one exception: a note marked as authorized
    // with other content. In that case substituida carries its ID and the file may take its place
    // after the checks below; a value of 0 means a new note.
    const int existente = nfModel->idPorChave(retorno.Chave);
    // A nota que a SEFAZ autorizou com outro conteúdo: o arquivo autorizado
    // dela toma o lugar da versão guardada, depois de conferido.
    const int substituida = existente >= 1 && DocumentoComum::SituacaoDoDocumento(QStringLiteral("NF"), existente) ==
                                                  DocumentoComum::SituacaoOutroConteudo
                                ? existente
                                : 0;
    if (existente >= 1 && substituida == 0) {
        retorno.Mensagem = QStringLiteral("Esta chave já está cadastrada (NF interna nº %1). Exclua a nota existente "
                                          "antes de importar de novo.")
                               .arg(existente);
        return false;
    }
    const QString emitente = Tools->LimpaDoc(nfe.Emit.CNPJCPF);
    const QString empresa =
        Tools->LimpaDoc(Tools->TextoVazio(Config->GetCNPJ()) ? Config->GetCPF() : Config->GetCNPJ());
    // The empty test matters: with no issuer document in the file and none configured, two empty
    // texts would compare equal and the note would pass as the company's. The configured CNPJ is
    // used when there is one, otherwise the CPF, and both sides go through LimpaDoc so that
    // punctuation makes no difference.
    retorno.Propria = !emitente.isEmpty() && emitente == empresa;

    // Só o documento assinado entra: uma cópia alterada não é o autorizado.
    // A situação na SEFAZ vem só da resposta ligada a ele; sem a assinatura
    // de uma autorizadora, ela é o que o arquivo diz, e a nota fica à espera
    // da consulta.
    documento::TDocumentoConferido conferido;
    // The check works on the same tree the note was read from. For a supplier's note conferido
    // keeps its initial values, and the branch that builds the draft does not use it.
    if (retorno.Propria) {
        conferido = documento::ConfereDocumentoNaArvore(lida, documento::TTipoProprio::NFe);
        if (!conferido.Mensagem.isEmpty()) {
            retorno.Mensagem = conferido.Mensagem;
            return false;
        }
        // The fields to be saved come from dox, while the signature was checked by separate code.
        // Comparing key and status ties the two readings together, so the data stored belongs to
        // the document that was verified.
        if (conferido.Chave != retorno.Chave || conferido.cStat != cStat) {
            retorno.Mensagem = QStringLiteral("O documento lido do arquivo não é o que a assinatura conferiu: o arquivo "
                                              "não foi importado.");
            return false;
        }
    }
    // An empty motivo lets the replacement go on. A supplier's file gets a refusal here, so past
    // this point substituida above zero implies an own note, and the draft branch need not
    // consider it.
    if (substituida > 0) {
        const QString motivo =
            retorno.Propria ? DocumentoComum::ConfereVersaoAutorizada(QStringLiteral("NF"), substituida, conferido.Digest,
                                                                      cStat == 100 || cStat == 150, conferido.nProt,
                                                                      QStringLiteral("para a NF interna nº %1")
                                                                          .arg(substituida))
                            : QStringLiteral("O emitente do arquivo não é a empresa: ele não é a NF interna nº %1.")
                                  .arg(substituida);
        if (!motivo.isEmpty()) {
            retorno.Mensagem = motivo;
            return false;
        }
    }

    std::shared_ptr<INF> nf = NovoNF();
    int idNF = 0;
    // O rascunho da devolução nasce na transação dos filhos: recusado no
    // meio, o número reservado volta ao contador junto com a nota.
    TQuorDB db;
    int numeroReservado = 0;
    if (retorno.Propria) {
        const TDest& dest = nfe.Dest;
        const int indIEDest = Codigo(indIEDestToStr(dest.indIEDest), 9);
        // A consumer note (model 65), or one without a recipient document, goes to client 1 and
        // registers nobody. The recipient's data is still kept in the DEST_ fields below.
        if (nfe.Ide.mod == 55 && !Tools->LimpaDoc(dest.CNPJCPF).isEmpty())
            retorno.IDCliente = ResolveCliente(dest.CNPJCPF, dest.IE, dest.xNome, dest.EnderDest, dest.email, indIEDest,
                                               retorno.ClienteNovo);
        else
            retorno.IDCliente = 1;
        nf->SetID_CLIENTE(retorno.IDCliente);
        nf->SetMODELO(int16_t(nfe.Ide.mod));
        nf->SetSERIE(QString::number(nfe.Ide.serie));
        nf->SetNNF(nfe.Ide.nNF);
        nf->SetCHAVE(retorno.Chave);
        nf->SetNATOP(nfe.Ide.natOp);
        nf->SetDATA_EMISSAO(nfe.Ide.dEmi.date());
        nf->SetHORA_EMISSAO(nfe.Ide.dEmi.time());
        // The exit date is optional in the document; when absent the two fields stay as NovoNF
        // left them.
        if (nfe.Ide.dSaiEnt.isValid()) {
            nf->SetDATA_SAI_ENT(nfe.Ide.dSaiEnt.date());
            nf->SetHORA_SAI_ENT(nfe.Ide.dSaiEnt.time());
        }
        nf->SetTPNF(int16_t(Codigo(TipoNFeToStr(nfe.Ide.tpNF), 1)));
        nf->SetIDDEST(int16_t(Codigo(idDestToStr(nfe.Ide.idDest), 1)));
        nf->SetFINNFE(int16_t(Codigo(FinalidadeNFeToStr(nfe.Ide.finNFe), 1)));
        nf->SetINDFINAL(int16_t(Codigo(indFinalToStr(nfe.Ide.indFinal), 1)));
        nf->SetINDPRES(int16_t(Codigo(indPresToStr(nfe.Ide.indPres), 1)));
        nf->SetTPEMIS(int16_t(Codigo(TipoEmissaoToStr(nfe.Ide.tpEmis), 1)));
        // An unreadable environment falls to 2, the test environment in the NF-e layout, and not
        // to production.
        nf->SetTPAMB(int16_t(Codigo(TipoAmbienteToStr(nfe.Ide.tpAmb), 2)));
        // When the file has no readable tax regime the company's configured one is taken, which
        // fits because the issuer is the company itself.
        nf->SetCRT(int16_t(Codigo(CRTToStr(nfe.Emit.CRT), Config->GetRegime())));
        nf->SetMODFRETE(int16_t(Codigo(ModalidadeFreteToStr(nfe.Transp.modFrete), 9)));
        nf->SetDEST_CNPJCPF(Tools->LimpaDoc(dest.CNPJCPF));
        nf->SetDEST_IE(IE(dest.IE));
        nf->SetDEST_INDIEDEST(int16_t(indIEDest));
        nf->SetDEST_XNOME(T(dest.xNome, 60));
        nf->SetDEST_XLGR(T(dest.EnderDest.xLgr, 60));
        nf->SetDEST_NRO(T(dest.EnderDest.nro, 60));
        nf->SetDEST_XCPL(T(dest.EnderDest.xCpl, 60));
        nf->SetDEST_XBAIRRO(T(dest.EnderDest.xBairro, 60));
        nf->SetDEST_XMUN(T(dest.EnderDest.xMun, 60));
        nf->SetDEST_CMUN(dest.EnderDest.cMun);
        nf->SetDEST_CEP(dest.EnderDest.CEP);
        nf->SetDEST_UF(dest.EnderDest.UF.trimmed());
        nf->SetDEST_EMAIL(dest.email.trimmed());
        nf->SetDEST_FONE(Digitos(dest.EnderDest.fone));
        PoeLocal(nfe.Entrega, [&nf](const QString& doc, const QString& nome, const QString& lgr, const QString& nro,
                                    const QString& cpl, const QString& bairro, int cmun, const QString& mun,
                                    const QString& uf, int cep, const QString& fone, const QString& email,
                                    const QString& ie) {
            nf->SetENTREGA_CNPJCPF(doc);
            nf->SetENTREGA_XNOME(nome);
            nf->SetENTREGA_XLGR(lgr);
            nf->SetENTREGA_NRO(nro);
            nf->SetENTREGA_XCPL(cpl);
            nf->SetENTREGA_XBAIRRO(bairro);
            nf->SetENTREGA_CMUN(cmun);
            nf->SetENTREGA_XMUN(mun);
            nf->SetENTREGA_UF(uf);
            nf->SetENTREGA_CEP(cep);
            nf->SetENTREGA_FONE(fone);
            nf->SetENTREGA_EMAIL(email);
            nf->SetENTREGA_IE(ie);
        });
        PoeLocal(nfe.Retirada, [&nf](const QString& doc, const QString& nome, const QString& lgr, const QString& nro,
                                     const QString& cpl, const QString& bairro, int cmun, const QString& mun,
                                     const QString& uf, int cep, const QString& fone, const QString& email,
                                     const QString& ie) {
            nf->SetRETIRADA_CNPJCPF(doc);
            nf->SetRETIRADA_XNOME(nome);
            nf->SetRETIRADA_XLGR(lgr);
            nf->SetRETIRADA_NRO(nro);
            nf->SetRETIRADA_XCPL(cpl);
            nf->SetRETIRADA_XBAIRRO(bairro);
            nf->SetRETIRADA_CMUN(cmun);
            nf->SetRETIRADA_XMUN(mun);
            nf->SetRETIRADA_UF(uf);
            nf->SetRETIRADA_CEP(cep);
            nf->SetRETIRADA_FONE(fone);
            nf->SetRETIRADA_EMAIL(email);
            nf->SetRETIRADA_IE(ie);
        });
        const TTransporta& tr = nfe.Transp.Transporta;
        nf->SetTRANSP_CNPJCPF(Tools->LimpaDoc(tr.CNPJCPF));
        nf->SetTRANSP_IE(IE(tr.IE));
        nf->SetTRANSP_XNOME(T(tr.xNome, 60));
        nf->SetTRANSP_XENDER(T(tr.xEnder, 60));
        nf->SetTRANSP_XMUN(T(tr.xMun, 60));
        nf->SetTRANSP_UF(tr.UF.trimmed());
        nf->SetVEIC_PLACA(nfe.Transp.veicTransp.placa.trimmed());
        nf->SetVEIC_UF(nfe.Transp.veicTransp.UF.trimmed());
        nf->SetVEIC_RNTC(nfe.Transp.veicTransp.RNTC.trimmed());
        nf->SetFAT_NFAT(T(nfe.Cobr.Fat.nFat, 60));
        nf->SetFAT_VORIG(nfe.Cobr.Fat.vOrig);
        nf->SetFAT_VDESC(nfe.Cobr.Fat.vDesc);
        nf->SetFAT_VLIQ(nfe.Cobr.Fat.vLiq);
        nf->SetINFADFISCO(nfe.InfAdic.infAdFisco.trimmed().left(2000));
        nf->SetINFCPL(nfe.InfAdic.infCpl.trimmed().left(5000));
        nf->SetLEI_TRANSP_FISCAL(false);
        const TICMSTot& tot = nfe.Total.ICMSTot;
        // Totals of an own note are copied from the file and not added up from the items, so they
        // match the signed document to the cent. The draft return does the opposite and sums its
        // items at the end.
        nf->SetVPROD(tot.vProd);
        nf->SetVDESC(tot.vDesc);
        nf->SetVFRETE(tot.vFrete);
        nf->SetVSEG(tot.vSeg);
        nf->SetVOUTRO(tot.vOutro);
        nf->SetVIPI(tot.vIPI);
        nf->SetVNF(tot.vNF);
        nf->SetXML(nota.XMLAtual());
        if (substituida > 0) {
            // A situação vem da consulta que registrou este digest na SEFAZ;
            // o protocolo e a data, do protocolo ao lado do documento.
            nf->SetSITUACAO(snAutorizada);
            nf->SetCSTAT(cStat);
            nf->SetXMOTIVO(conferido.xMotivo);
            nf->SetNPROT(conferido.nProt);
            nf->SetDATA_AUTORIZACAO(conferido.Registro);
        } else if (conferido.Confirmado) {
            // Status 101 in the note's own protocol already means cancelled, hence situation 4 and
            // no search for a neighbouring file. The other accepted codes give 2 and then look for
            // a cancellation beside the file, which may override this state.
            nf->SetSITUACAO(cStat == 101 ? 4 : 2);
            nf->SetCSTAT(cStat);
            nf->SetXMOTIVO(conferido.xMotivo);
            nf->SetNPROT(conferido.nProt);
            nf->SetDATA_AUTORIZACAO(conferido.Registro);
            if (cStat != 101) LeCancelamento(arquivoXML, *nf, retorno, conferido);
        } else {
            // Neighbouring cancellations are not read here, because the note itself still lacks
            // confirmation. The warning mentions them so the user knows they exist.
            AguardaConfirmacao(*nf, cStat, conferido.xMotivo);
            // o cancelamento ao lado não fica esquecido em silêncio
            retorno.Aviso = documento::MensagemCancelamentoAguardando(
                CancelamentosAoLado(arquivoXML, retorno.Chave),
                retorno.Modelo == 65 ? QStringLiteral("a NFC-e") : QStringLiteral("a NF-e"));
        }
        if (substituida > 0) {
            // The replaced note keeps its internal ID, so what points to it in other tables
            // remains valid; idNF simply takes that ID for the children below.
            if (!nfModel->substituiOutroConteudo(nf, substituida)) {
                retorno.Mensagem = QStringLiteral("Falha ao gravar o cabeçalho da nota: a versão guardada ficou como "
                                                  "estava.");
                return false;
            }
            idNF = substituida;
        } else if (!nfModel->importa(nf, idNF)) {
            retorno.Mensagem = QStringLiteral("Falha ao gravar o cabeçalho da nota.");
            return false;
        }
        retorno.Situacao = nf->GetSITUACAO();
        // Reports the state the note will have once the children are committed. The header is
        // saved as in transmission, and GravaEnvioAConfirmar turns it into rejected within that
        // later transaction.
        if (retorno.Situacao == snTransmitindo) retorno.Situacao = snRejeitada;
    } else {
        // The roles are reversed for a return: the issuer of the file becomes both the client and
        // the recipient of the draft. The recipient block of the file is the company and is not
        // copied.
        const TEmit& emissor = nfe.Emit;
        retorno.IDCliente = ResolveCliente(emissor.CNPJCPF, emissor.IE, emissor.xNome, emissor.EnderEmit, QString(), 1,
                                           retorno.ClienteNovo);
        nf->SetID_CLIENTE(retorno.IDCliente);
        nf->SetMODELO(55);
        // The series is the company's own for model 55, not the supplier's. No number is set here;
        // it is assigned when the draft is inserted and read back from nf further down.
        nf->SetSERIE(QString::number(Config->GetNFSerie55()));
        nf->SetNATOP(nfe.Ide.natOp);
        nf->SetTPNF(int16_t(Codigo(TipoNFeToStr(nfe.Ide.tpNF), 1)));
        nf->SetIDDEST(int16_t(Codigo(idDestToStr(nfe.Ide.idDest), 1)));
        nf->SetFINNFE(int16_t(Codigo(FinalidadeNFeToStr(nfe.Ide.finNFe), 1)));
        // The fallbacks here are 0 and 9, while the own-note branch uses 1 for both fields, so the
        // two blocks cannot be merged without passing the defaults along.
        nf->SetINDFINAL(int16_t(Codigo(indFinalToStr(nfe.Ide.indFinal), 0)));
        nf->SetINDPRES(int16_t(Codigo(indPresToStr(nfe.Ide.indPres), 9)));
        nf->SetTPEMIS(1);
        nf->SetMODFRETE(int16_t(Codigo(ModalidadeFreteToStr(nfe.Transp.modFrete), 9)));
        nf->SetDEST_CNPJCPF(emitente);
        nf->SetDEST_IE(IE(emissor.IE));
        nf->SetDEST_INDIEDEST(1);
        nf->SetDEST_XNOME(T(emissor.xNome, 60));
        nf->SetDEST_XLGR(T(emissor.EnderEmit.xLgr, 60));
        nf->SetDEST_NRO(T(emissor.EnderEmit.nro, 60));
        nf->SetDEST_XCPL(T(emissor.EnderEmit.xCpl, 60));
        nf->SetDEST_XBAIRRO(T(emissor.EnderEmit.xBairro, 60));
        nf->SetDEST_XMUN(T(emissor.EnderEmit.xMun, 60));
        nf->SetDEST_CMUN(emissor.EnderEmit.cMun);
        nf->SetDEST_CEP(emissor.EnderEmit.CEP);
        nf->SetDEST_UF(emissor.EnderEmit.UF.trimmed());
        nf->SetDEST_FONE(Digitos(emissor.EnderEmit.fone));
        nf->SetINFCPL(QStringLiteral("Devolucao referente a NF %1, serie %2.")
                          .arg(nfe.Ide.nNF)
                          .arg(nfe.Ide.serie)
                          .left(5000));
        {
            // O rascunho fica aberto na conexão para os filhos abaixo; sem o
            // ID, a importação volta e a conexão dela o desfaz.
            TTransacao rascunho = TTransacao::Emprestada(db);
            // Besides the ID, this gives back the reserved number in numeroReservado, which is
            // used after the final commit to bring the counter kept in memory up to date.
            idNF = InsereNFNaTransacao(db, nf, numeroReservado);
            if (idNF > 0) rascunho.Confirma();
        }
        if (idNF <= 0) {
            retorno.Mensagem = QStringLiteral("Falha ao criar o rascunho da devolução.");
            return false;
        }
        retorno.Situacao = 0;
        // From here number, series and model describe the new draft and no longer the supplier's
        // note that was read.
        retorno.Numero = nf->GetNNF();
        retorno.Serie = nf->GetSERIE();
        retorno.Modelo = 55;
    }

    // Filhos, na conexão da importação, confirmados juntos no fim.
    try {
        // For the draft return this transaction also covers the header inserted above on the same
        // connection; for an own note it covers the children. Leaving the block by an exception,
        // before Confirma, undoes the work.
        TTransacao transacao(db);
        // Items come first because the totals of a draft return are summed from NF_ITENS and
        // NF_ITEM_ICMS by the UPDATE near the end of this block.
        GravaItensImportados(db, nfe, idNF, retorno.Propria, emitente, retorno);
        GravaVolumesImportados(db, nfe, idNF);
        if (retorno.Propria) {
            // Payments, instalments, trailers and references belong to the document the company
            // issued. A draft return gets none of them, only its own reference to the supplier's
            // note.
            GravaCobrancaImportada(db, nfe, idNF);
            GravaReferenciasImportadas(db, nfe, idNF);
            // A situação que o arquivo só diz fica à espera da consulta, como a
            // da nota enviada sem resposta: a versão assinada entra no diário
            // de envios sem desfecho, junto com os filhos.
            if (nf->GetSITUACAO() == snTransmitindo) GravaEnvioAConfirmar(db, *nf, idNF, conferido.Digest, nfe);
            // O XML do cancelamento aceito vai junto com os filhos.
            if (!nf->GetXML_CANCELADO().isEmpty()) {
                TQuorQuery& q = db.Query;
                q.SetSQL(QStringLiteral("UPDATE NF SET XML_CANCELADO = :XML_CANCELADO WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("XML_CANCELADO")).SetString(nf->GetXML_CANCELADO());
                q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
                q.ExecSQL();
            }
            // Filled only when a neighbouring file brought a confirmed cancellation. A note that
            // arrived with status 101 in its own protocol is cancelled without an event row from
            // here.
            if (Cancelamento)
                DocumentoComum::GravaCancelamentoImportado(
                    db, {QStringLiteral("NF_EVENTOS"), QStringLiteral("ID_NF"), idNF, nf->GetTPAMB(), retorno.Chave,
                         Cancelamento->nProt, Cancelamento->cStat, Cancelamento->xMotivo, Cancelamento->Registro,
                         Cancelamento->XML});
        } else {
            TQuorQuery& q = db.Query;
            q.SetSQL(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (:ID_NF, :TIPO, :CHAVE)"));
            q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
            // Type 1 is the same code GravaReferenciasImportadas gives to an NF-e key. The columns
            // not named in this INSERT stay at their database defaults.
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(1);
            q.ParamByName(QStringLiteral("CHAVE")).SetString(retorno.Chave);
            q.ExecSQL();
            retorno.ReferenciaCriada = true;
            q.ClearSQL();
            // Totals of the draft are added up from the items just inserted. VNF is products minus
            // discount plus freight, insurance, other costs, IPI, ICMS-ST and its FCP: an item
            // with 100 of products, 10 of discount, 5 of freight, 8 of IPI and 12 of ST gives 115.
            // The sum relies on one ICMS row per item, as GravaItensImportados writes; a second
            // row would count the item twice.
            q.AddSQL(QStringLiteral("UPDATE NF N SET"));
            q.AddSQL(QStringLiteral("  VPROD  = (SELECT COALESCE(SUM(I.VPROD),0)     FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VDESC  = (SELECT COALESCE(SUM(I.VDESC),0)     FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VFRETE = (SELECT COALESCE(SUM(I.VFRETE),0)    FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VSEG   = (SELECT COALESCE(SUM(I.VSEG),0)      FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VOUTRO = (SELECT COALESCE(SUM(I.VOUTRO),0)    FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VIPI   = (SELECT COALESCE(SUM(I.IPI_VALOR),0) FROM NF_ITENS I WHERE I.ID_NF = N.ID),"));
            q.AddSQL(QStringLiteral("  VNF    = (SELECT COALESCE(SUM(COALESCE(I.VPROD,0) - COALESCE(I.VDESC,0)"));
            q.AddSQL(QStringLiteral("                              + COALESCE(I.VFRETE,0) + COALESCE(I.VSEG,0) + COALESCE(I.VOUTRO,0)"));
            q.AddSQL(QStringLiteral("                              + CASE WHEN N.MODELO = 55 THEN COALESCE(I.IPI_VALOR,0) ELSE 0 END"));
            q.AddSQL(QStringLiteral("                              + COALESCE(M.VICMSST,0) + COALESCE(M.VFCPST,0)), 0)"));
            q.AddSQL(QStringLiteral("            FROM NF_ITENS I"));
            q.AddSQL(QStringLiteral("            LEFT JOIN NF_ITEM_ICMS M ON M.ID_ITEM = I.ID"));
            q.AddSQL(QStringLiteral("            WHERE I.ID_NF = N.ID)"));
            q.AddSQL(QStringLiteral("WHERE N.ID = :IDNF"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.ExecSQL();
        }
        // Nothing of the children is permanent before this line, and the draft's header with its
        // reserved number becomes final here too.
        transacao.Confirma();
    } catch (const std::exception& e) {
        const QString motivo = TextoErro(e);
        // A nota própria foi gravada à parte (o número dela já é da SEFAZ);
        // o rascunho da devolução saiu com o desfazer acima.
        if (retorno.Propria) {
            try {
                TTransacao transacao(db);
                db.Query.SetSQL(QStringLiteral("DELETE FROM NF WHERE ID = :ID"));
                db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
                db.Query.ExecSQL();
                transacao.Confirma();
            } catch (...) {
            }
        }
        // The reference and the draft went away with the undone transaction, so retorno must not
        // announce them. The number is zeroed for the draft alone; an own note keeps the number
        // read from the file, to identify it in the message.
        retorno.ReferenciaCriada = false;
        if (!retorno.Propria) retorno.Numero = 0;
        retorno.Mensagem = QStringLiteral("Falha ao gravar os itens da nota: ") + motivo;
        return false;
    }

    // O contador do banco avançou junto com o rascunho; a memória acompanha.
    if (!retorno.Propria) NFComum::LembraContadorNF(55, numeroReservado + 1);
    // These fields are filled after the commit, so a failed import leaves them as limpaRetorno set
    // them. Itens counts the items of the file, including those stored without a product.
    retorno.ID = idNF;
    retorno.Itens = nfe.Det.Count();
    retorno.Sucesso = true;
    if (retorno.Propria) {
        retorno.Mensagem = QStringLiteral("Nota PRÓPRIA recuperada: modelo %1, série %2, nº %3, %4 item(ns).")
                               .arg(retorno.Modelo)
                               .arg(retorno.Serie)
                               .arg(retorno.Numero)
                               .arg(retorno.Itens);
        if (substituida > 0)
            retorno.Mensagem += QStringLiteral(" O arquivo é a versão que a SEFAZ autorizou (o digest confere com o "
                                               "registrado nela) e tomou o lugar da versão guardada: a nota está "
                                               "AUTORIZADA, com os valores e os itens do arquivo.");
        // Situation 4 is reached by two roads, status 101 in the note or a confirmed neighbouring
        // cancellation, and both get this same sentence.
        if (retorno.Situacao == 4) retorno.Mensagem += QStringLiteral(" Está CANCELADA na SEFAZ.");
        if (retorno.Situacao == snRejeitada)
            retorno.Mensagem += QStringLiteral(" Aguardando confirmação da SEFAZ: o arquivo não traz a resposta "
                                               "assinada por ela; consulte a nota para confirmar a situação.");
        // The warning goes last because it may join several refusal reasons and be long; it also
        // remains in retorno.Aviso for a caller that shows it apart.
        if (!retorno.Aviso.isEmpty()) retorno.Mensagem += QLatin1Char(' ') + retorno.Aviso;
    } else {
        retorno.Mensagem =
            QStringLiteral("Devolução criada em RASCUNHO: modelo 55, série %1, nº %2, %3 item(ns) — %4 produto(s) "
                           "novo(s) e %5 aproveitado(s) do cadastro. A nota de origem foi referenciada (NFref); se "
                           "não for o caso, exclua a referência na aba Referências.")
                .arg(retorno.Serie)
                .arg(retorno.Numero)
                .arg(retorno.Itens)
                .arg(retorno.ProdutosNovos)
                .arg(retorno.ProdutosAproveitados);
    }
    return true;
}

} // namespace

// Each call gives a new object bound to the global configuration, so callers do not share the
// cancellation kept during an import. The class sits in an unnamed namespace, and this function is
// how other sources get one through the interface.
std::shared_ptr<INFImportModel> NovoNFImportModel()
{
    return std::make_shared<TNFImportModel>();
}
