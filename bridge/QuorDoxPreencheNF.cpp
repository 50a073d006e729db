/*
 * Turns a saved note, its items and its side lists into the document object that the NF-e
 * component holds, for models 55 (NF-e) and 65 (NFC-e). The PreencheNFe overloads end in the one
 * that takes TListasNF, which adds one note to the component and hands its groups to the small
 * functions one after another. The items are walked once, and that walk feeds TSomasNF, which the
 * totals and the additional information read afterwards, so the items must come first. References,
 * taxes, volumes, duplicates and payments come from lists the caller has already read or, without
 * them, from the database. The CONFIG reader, the numeric code generator and the tax code
 * classifiers used along the way are here too.
 */
#include "bridge/QuorDoxPreencheNF.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxDadosNF.h"
#include "bridge/QuorDoxListas.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/nfe/dbo.nf_texto.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_ref.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QHash>
#include <QStandardItemModel>

#include <functional>
#include <optional>

namespace {

// Dados do responsável técnico do programa (configuração de implantação;
// os padrões são os do fabricante quando conhecidos).
const QString RespTecCNPJ = QStringLiteral("RESP_TEC_CNPJ");
const QString RespTecContato = QStringLiteral("RESP_TEC_CONTATO");
const QString RespTecEmail = QStringLiteral("RESP_TEC_EMAIL");
const QString RespTecFone = QStringLiteral("RESP_TEC_FONE");
// Domínio da tabela do IBPT citado na frase dos tributos aproximados.
const QString DominioIBPT = QStringLiteral("deolhonoimposto.ibpt.org.br");

QString Digitos(const QString& s)
{
    return Tools->SoNumeros(s, true);
}

QString Limpo(const QString& s)
{
    return Tools->LimpaDoc(s);
}

// Blanks alone count as empty, so a field saved with only spaces doesn't open an optional group.
bool Vazio(const QString& s)
{
    return s.trimmed().isEmpty();
}

// Pads on the left and never cuts: 0 in 2 places gives "00", 61 gives "61", and 102 in 2 places
// stays "102". The enum converters used below look codes up in this padded form.
QString Zeros(int v, int casas)
{
    return QStringLiteral("%1").arg(v, casas, 10, QLatin1Char('0'));
}

QString SemMilhar(Currency v, int casas)
{
    return Tools->FormataValor(v.ParaDouble(), casas, false);
}

double D(Currency v)
{
    return v.ParaDouble();
}

using TLista = TListaNF;

// Shared by the pickup and delivery places, so both get the same treatment: document and phone go
// through the cleaning helpers, the rest is copied as saved.
void PreencheLocal(TLocal& l, const QString& cnpjCpf, const QString& xNome, const QString& xLgr, const QString& nro,
                   const QString& xCpl, const QString& xBairro, int cMun, const QString& xMun, const QString& uf,
                   int cep, const QString& fone, const QString& email, const QString& ie)
{
    l.CNPJCPF = Limpo(cnpjCpf);
    l.xNome = xNome;
    l.xLgr = xLgr;
    l.nro = nro;
    l.xCpl = xCpl;
    l.xBairro = xBairro;
    l.cMun = cMun;
    l.xMun = xMun;
    l.UF = uf;
    l.CEP = cep;
    l.fone = Digitos(fone);
    l.email = email;
    l.IE = NFTexto::IEOuIsento(ie, 14); // "ISENTO" vai como está
}

} // namespace

// The result has one value for each requested field, in the order asked, whatever happens. A field
// without a row, or a failure of the database, gives an empty string and not an exception: asking
// for A, B and C with only B saved gives "", the value of B and "". Callers can therefore index
// the result without testing its size.
QStringList ValoresDoConfig(const QStringList& campos, TQuorDB* conexao)
{
    QStringList valores;
    try {
        // A connection is opened only when the caller passed none. It is declared outside the
        // block of the query, so the query is destroyed before the connection it runs on.
        std::optional<TQuorDB> propria;
        if (!conexao) conexao = &propria.emplace();
        if (!campos.isEmpty()) {
            // Um comando próprio na conexão: a consulta de quem chama (Query,
            // Query2) continua aberta e com o seu texto.
            TQuorQuery q(conexao->Conexao);
            QStringList marcas;
            // One numbered parameter for each field, so two fields give "IN (:C0, :C1)". The loop
            // that binds the values below must use the same numbering.
            for (int i = 0; i < campos.size(); ++i) marcas << QStringLiteral(":C%1").arg(i);
            q.SetSQL(QStringLiteral("SELECT CAMPO, VALOR FROM CONFIG WHERE CAMPO IN (%1)")
                         .arg(marcas.join(QStringLiteral(", "))));
            for (int i = 0; i < campos.size(); ++i) q.ParamByName(QStringLiteral("C%1").arg(i)).SetString(campos[i]);
            q.Open();
            QHash<QString, QString> lidos;
            // Names are trimmed and put in upper case here and looked up in upper case below, so
            // padding or case in the column doesn't hide a value. If a name comes twice, the last
            // row read stays.
            for (; !q.Eof(); q.Next()) lidos.insert(q.Fields(0).AsString().trimmed().toUpper(), q.Fields(1).AsString());
            q.Close();
            // The walk follows the request and not the rows, because the SELECT has no ORDER BY
            // and skips fields that don't exist.
            for (const QString& campo : campos) valores << lidos.value(campo.toUpper()).trimmed();
        }
    } catch (const std::exception&) {
        // Drops whatever was collected before the failure. The loop after the catch then fills the
        // list with empty strings up to the requested size.
        valores.clear();
    }
    while (valores.size() < campos.size()) valores << QString();
    return valores;
}

// The order is a contract: PreencheResponsavelTecnico reads the values by position (0 CNPJ, 1
// contact, 2 e-mail, 3 phone). A field added or moved here must be changed there too, along with
// the size it tests.
QStringList CamposRespTec()
{
    return {RespTecCNPJ, RespTecContato, RespTecEmail, RespTecFone};
}

// With a null db, ValoresDoConfig opens a connection of its own for the reading.
QStringList RespTecConfigurado(TQuorDB* db)
{
    return ValoresDoConfig(CamposRespTec(), db);
}

// The code depends on the number alone, so filling the same note again gives the same code. It
// takes three times the number, keeps the last eight digits and steps forward by one while the
// result equals the number or is on the forbidden list. 1234 gives 3702; 50000000 gives 50000000
// again, equal to the number, and so becomes 50000001.
int GeraCodigoNumerico(int numero)
{
    static const int proibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                    77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                    56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    // The product is made in 64 bits because three times a nine-digit number doesn't fit an int:
    // 999999999 gives 2999999997. The steps below wrap at eight digits: 33333333 gives 99999999,
    // which is forbidden, then 0, also forbidden, and stops at 1.
    int codigo = int((3LL * numero) % 100000000LL);
    auto proibido = [&](int c) {
        for (int p : proibidos)
            if (p == c) return true;
        return false;
    };
    while (codigo == numero || proibido(codigo)) codigo = (codigo + 1) % 100000000;
    return codigo;
}

// Says which ICMS totals an item enters: its own ICMS, the ST, both or neither. The first branch
// reads the code as a CST, the second as a CSOSN. In regime 3, code 10 enters both, 30 only the ST
// and 60 neither; in regime 1, 900 enters both and 102 neither. Codes 2, 15, 53 and 61 are read as
// CST in every regime and enter neither total. PreencheICMS has the same four exceptions, and the
// two lists must change together.
void ClassificaCSTICMS(int regime, int codigo, bool& proprio, bool& st)
{
    if (regime == 2 || regime == 3 || codigo == 2 || codigo == 15 || codigo == 53 || codigo == 61) {
        proprio = codigo == 0 || codigo == 10 || codigo == 20 || codigo == 51 || codigo == 70 || codigo == 90;
        st = codigo == 10 || codigo == 30 || codigo == 70 || codigo == 90;
    } else {
        proprio = codigo == 900;
        st = codigo == 201 || codigo == 202 || codigo == 203 || codigo == 900;
    }
}

// Codes 4 to 9 stay out of the totals and the others enter: 1 and 49 count, 6 doesn't.
bool CSTPisCofinsTributado(int cst)
{
    return cst < 4 || cst > 9;
}

// The list is wider than cards: 3 and 4 are credit and debit card, but 17 is PIX. Cash, code 1,
// isn't on it. PreenchePagamentos uses the answer to decide whether the payment gets an
// integration type.
bool PagamentoExigeCartao(int tPag)
{
    switch (tPag) {
    case 3: case 4: case 10: case 11: case 12: case 13: case 15: case 17: case 18:
        return true;
    default:
        return false;
    }
}

// For a note already saved: the items are read by its ID and passed on.
void PreencheNFe(TDoxNFe& componente, const std::shared_ptr<INF>& nf, const QDateTime& emissao)
{
    PreencheNFe(componente, nf, NovoNFItemModel()->itens(nf->GetID()), emissao);
}

// The null list pointer makes each side list be read from the database at the moment its group is
// filled.
void PreencheNFe(TDoxNFe& componente, const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
                 const QDateTime& emissao)
{
    PreencheNFe(componente, nf, itensNF, nullptr, emissao);
}

namespace {

// Somas dos itens que vão para os totais e para a frase dos tributos
// aproximados.
struct TSomasNF {
    // Running sums for a single note. PreencheNFe creates a new one on each call, so nothing
    // carries over from one note to the next.
    Currency vBC, vICMS, vFCP, vBCST, vST, vFCPST, qBCMono, vICMSMono, vPIS, vCOFINS, vFed, vEst;
    // These are plain doubles, so they need the explicit zero: without it the first += would add
    // to an undefined value.
    double vBCIBS = 0, vIBSUF = 0, vIBSMun = 0, vIBS = 0, vCBS = 0, vIS = 0;
};

// Lista da nota: a já lida (listas) ou, sem ela, lida agora em "lido".
TLista ListaDaNota(const TListasNF* listas, QStandardItemModel TListasNF::*campo, QStandardItemModel& lido,
                   const std::function<void(QStandardItemModel&)>& le)
{
    // A list the caller supplies is used even when it has no rows; empty means the note has none,
    // and the database isn't asked again.
    if (listas) return TLista(listas->*campo);
    // The model belongs to the caller, which declares it before the resulting TLista so that it
    // lives longer than the list.
    le(lido);
    return TLista(lido);
}

void PreencheIdentificacao(TIde& ide, const INF& nf, const TConfiguracoesNFe& cfg, const QDateTime& emissao)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const int modelo = nf.GetMODELO();
    bool ok = false;
    ide.natOp = nf.GetNATOP();
    ide.mod = modelo;
    // Text that isn't a whole number becomes series 1, while a written zero is kept: " 2 " gives
    // 2, "" and "A" give 1, "0" gives 0.
    int serie = nf.GetSERIE().trimmed().toInt(&ok);
    ide.serie = ok ? serie : 1;
    ide.nNF = nf.GetNNF();
    // Derived from the number, so the note must already have its final number when it is filled.
    ide.cNF = GeraCodigoNumerico(nf.GetNNF());
    ide.dEmi = emissao;
    ide.cUF = UFParaCodigoIBGE(Config->GetUF());
    ide.cMunFG = Config->GetCodMunic();
    ide.verProc = QStringLiteral("Velmarde ") + Tools->VersaoSistema();
    // Environment and form of issue come from the component and not from the note, so the
    // component must be configured before the filling starts.
    ide.tpAmb = cfg.WebServices().Ambiente();
    ide.tpEmis = cfg.Geral().FormaEmissao();
    const int indPres = nf.GetINDPRES();
    ide.indIntermed = ConverteCodigo<TindIntermed>(StrToindIntermed,
                                             (indPres == 2 || indPres == 3 || indPres == 4 || indPres == 9) ? 1 : 0);
    // Any value other than 0 counts as an outgoing note.
    ide.tpNF = nf.GetTPNF() != 0 ? TTipoNFe::tnSaida : TTipoNFe::tnEntrada;
    ide.idDest = ConverteCodigo<TidDest>(StrToidDest, nf.GetIDDEST());
    ide.finNFe = ConverteCodigo<TpcnFinalidadeNFe>(StrToFinalidadeNFe, nf.GetFINNFE());
    ide.indFinal = ConverteCodigo<TindFinal>(StrToindFinal, nf.GetINDFINAL());
    ide.indPres = ConverteCodigo<TindPres>(StrToindPres, indPres);
    ide.tpImp = modelo == 65 ? TDoxTipoImpressao::tiNFCe : TDoxTipoImpressao::tiRetrato;
    if (modelo == 55) {
        // Without a saved time the date goes with midnight, in the time zone of the company's
        // state. hSaiEnt receives the saved time untouched, so a missing time can still be told
        // from a real 00:00.
        if (nf.GetDATA_SAI_ENT().isValid())
            ide.dSaiEnt = QDateTime(nf.GetDATA_SAI_ENT(),
                                    nf.GetHORA_SAI_ENT().isValid() ? nf.GetHORA_SAI_ENT() : QTime(0, 0),
                                    FusoDaUF(Config->GetUF()));
        ide.hSaiEnt = nf.GetHORA_SAI_ENT();
    }
}

// Um documento referenciado, pelo tipo gravado (1 NF-e, 2 NF de papel,
// 3 NF de produtor, 4 CT-e, 5 cupom de ECF).
void PreencheReferenciado(TNFrefCollectionItem& r, const TLista& refs, int i)
{
    bool ok = false;
    // Each type fills only its own part of the entry: a key for the electronic documents, and the
    // identifying fields for the ones on paper and the fiscal printer coupon.
    switch (refs.Inteiro(i, QStringLiteral("TIPO"))) {
    case 1:
        r.refNFe = refs.Texto(i, QStringLiteral("CHAVE"));
        break;
    case 2:
        r.RefNF.cUF = refs.Inteiro(i, QStringLiteral("CUF"));
        r.RefNF.AAMM = refs.Texto(i, QStringLiteral("AAMM"));
        r.RefNF.CNPJ = refs.Texto(i, QStringLiteral("CNPJCPF"));
        // The model is a number here and text in the producer's note below. Text that can't be
        // read as a number becomes 0.
        r.RefNF.mod = refs.Texto(i, QStringLiteral("MODELO")).toInt();
        r.RefNF.serie = refs.Inteiro(i, QStringLiteral("SERIE"));
        r.RefNF.nNF = refs.Inteiro(i, QStringLiteral("NNF"));
        break;
    case 3:
        r.RefNFP.cUF = refs.Inteiro(i, QStringLiteral("CUF"));
        r.RefNFP.AAMM = refs.Texto(i, QStringLiteral("AAMM"));
        r.RefNFP.CNPJCPF = refs.Texto(i, QStringLiteral("CNPJCPF"));
        r.RefNFP.IE = refs.Texto(i, QStringLiteral("IE"));
        r.RefNFP.mod = refs.Texto(i, QStringLiteral("MODELO"));
        r.RefNFP.serie = refs.Inteiro(i, QStringLiteral("SERIE"));
        r.RefNFP.nNF = refs.Inteiro(i, QStringLiteral("NNF"));
        break;
    case 4:
        r.refCTe = refs.Texto(i, QStringLiteral("CHAVE"));
        break;
    case 5:
        r.RefECF.mod = StrToECFModRef(ok, refs.Texto(i, QStringLiteral("ECF_MODELO")));
        r.RefECF.nECF = refs.Texto(i, QStringLiteral("NECF"));
        r.RefECF.nCOO = refs.Texto(i, QStringLiteral("NCOO"));
        break;
    default:
        break;
    }
}

// Referenciados da NF-e. Devolve a chave da nota de origem quando a
// devolução referencia por item (a única NF-e referenciada); com o
// referenciamento só por item (2), o grupo de referenciados não sai.
QString PreencheReferenciados(TIde& ide, const INF& nf, const TListasNF* listas)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    QString chaveDevolucao;
    if (nf.GetMODELO() != 55) return chaveDevolucao;
    QStandardItemModel lido;
    const TLista refs =
        ListaDaNota(listas, &TListasNF::Ref, lido, [&](QStandardItemModel& m) { NovoNFRefModel()->get(m, nf.GetID()); });
    // With 1, a return carries the reference both in the group and in its items; with 2, only in
    // the items; with other values, only in the group.
    const int porItem = Config->GetNFDevolucaoRef();
    // The key is handed to the items only when there is a single reference and it is an NF-e. An
    // item saves just the number of the original item (REF_NITEM) and not which note it belongs
    // to, so with two references the key couldn't be chosen.
    if (nf.GetFINNFE() == 4 && refs.Linhas() == 1 && (porItem == 1 || porItem == 2) &&
        refs.Inteiro(0, QStringLiteral("TIPO")) == 1)
        chaveDevolucao = TDoxTools().ExtraiChave(refs.Texto(0, QStringLiteral("CHAVE")));
    if (!(nf.GetFINNFE() == 4 && porItem == 2))
        for (int i = 0; i < refs.Linhas(); ++i) PreencheReferenciado(ide.NFref.New(), refs, i);
    return chaveDevolucao;
}

void PreencheEmitente(TEmit& e, int regime)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // The CPF is used only when the company has no CNPJ.
    e.CNPJCPF = Vazio(Config->GetCNPJ()) ? Limpo(Config->GetCPF()) : Limpo(Config->GetCNPJ());
    e.IE = Digitos(Config->GetIE());
    e.xNome = Config->GetRazao();
    e.xFant = Config->GetFantasia();
    // The regime arrives already settled by PreencheNFe, the same one used to classify the ICMS of
    // the items, so the CRT sent and the codes agree.
    e.CRT = ConverteCodigo<TCRT>(StrToCRT, regime);
    e.EnderEmit.fone = Digitos(Config->GetTelefone());
    e.EnderEmit.CEP = Config->GetCEP();
    e.EnderEmit.xLgr = Config->GetLogradouro();
    e.EnderEmit.nro = Config->GetNumero();
    e.EnderEmit.xCpl = Config->GetComplemento();
    e.EnderEmit.xBairro = Config->GetBairro();
    e.EnderEmit.cMun = Config->GetCodMunic();
    e.EnderEmit.xMun = Config->GetMunicipios();
    e.EnderEmit.UF = Config->GetUF();
}

// Na NFC-e o endereço do destinatário só sai completo; na NF-e, sempre.
bool DestinatarioComEndereco(const INF& nf)
{
    // Street and city need at least two characters, the state exactly two, and the city code must
    // be positive. Postal code, phone and complement don't weigh in the decision. One failure
    // drops the whole address: an NFC-e with "R" as street goes without any of it.
    return nf.GetMODELO() == 55 ||
           (nf.GetDEST_XLGR().trimmed().size() >= 2 && !Vazio(nf.GetDEST_NRO()) && !Vazio(nf.GetDEST_XBAIRRO()) &&
            nf.GetDEST_XMUN().trimmed().size() >= 2 && nf.GetDEST_UF().trimmed().size() == 2 &&
            nf.GetDEST_CMUN() > 0);
}

void PreencheDestinatario(TNFe& n, const INF& nf, bool homologacao)
{
    const QString documento = Limpo(nf.GetDEST_CNPJCPF());
    // An NFC-e may go to an unidentified consumer. The return comes before the name is copied, so
    // a name or address saved without a document isn't sent.
    if (nf.GetMODELO() == 65 && documento.isEmpty()) {
        n.Dest.indIEDest = TindIEDest::inNaoContribuinte;
        return;
    }
    TDest& d = n.Dest;
    d.CNPJCPF = documento;
    // SEFAZ requires this fixed text as the recipient's name in the test environment, so it must
    // not be reworded.
    d.xNome = homologacao ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                          : nf.GetDEST_XNOME();
    // Sem indicador gravado (0), o destinatário é não contribuinte (9), o
    // único aceito na NFC-e.
    const int ind = nf.GetDEST_INDIEDEST();
    d.indIEDest = StrToindIEDest(QString::number(ind == 1 || ind == 2 || ind == 9 ? ind : 9));
    d.IE = Digitos(nf.GetDEST_IE());
    d.email = nf.GetDEST_EMAIL();
    // Document, name, indicator and e-mail are already set at this point and go even without the
    // address.
    if (!DestinatarioComEndereco(nf)) return;
    TEnderDest& a = d.EnderDest;
    a.fone = Digitos(nf.GetDEST_FONE());
    a.CEP = nf.GetDEST_CEP();
    a.xLgr = nf.GetDEST_XLGR();
    a.nro = nf.GetDEST_NRO();
    a.xCpl = nf.GetDEST_XCPL();
    a.xBairro = nf.GetDEST_XBAIRRO();
    a.cMun = nf.GetDEST_CMUN();
    a.xMun = nf.GetDEST_XMUN();
    a.UF = nf.GetDEST_UF();
}

// Locais de retirada e de entrega, só com o logradouro preenchido.
void PreencheRetiradaEEntrega(TNFe& n, const INF& nf)
{
    if (!Vazio(nf.GetRETIRADA_XLGR()))
        PreencheLocal(n.Retirada, nf.GetRETIRADA_CNPJCPF(), nf.GetRETIRADA_XNOME(), nf.GetRETIRADA_XLGR(),
                      nf.GetRETIRADA_NRO(), nf.GetRETIRADA_XCPL(), nf.GetRETIRADA_XBAIRRO(), nf.GetRETIRADA_CMUN(),
                      nf.GetRETIRADA_XMUN(), nf.GetRETIRADA_UF(), nf.GetRETIRADA_CEP(), nf.GetRETIRADA_FONE(),
                      nf.GetRETIRADA_EMAIL(), nf.GetRETIRADA_IE());
    if (!Vazio(nf.GetENTREGA_XLGR()))
        PreencheLocal(n.Entrega, nf.GetENTREGA_CNPJCPF(), nf.GetENTREGA_XNOME(), nf.GetENTREGA_XLGR(),
                      nf.GetENTREGA_NRO(), nf.GetENTREGA_XCPL(), nf.GetENTREGA_XBAIRRO(), nf.GetENTREGA_CMUN(),
                      nf.GetENTREGA_XMUN(), nf.GetENTREGA_UF(), nf.GetENTREGA_CEP(), nf.GetENTREGA_FONE(),
                      nf.GetENTREGA_EMAIL(), nf.GetENTREGA_IE());
}

// Tributos aproximados (federal, estadual) de cada item, pelo ID do item.
using TTributosIBPT = QHash<int, std::pair<Currency, Currency>>;

// Called only when the note follows the transparency law. The result is indexed by item ID, so the
// order of the rows doesn't matter; if an ID came twice, the last row would stay.
TTributosIBPT LeTributosIBPT(const INF& nf, const TListasNF* listas)
{
    TTributosIBPT ibpt;
    QStandardItemModel lido;
    const TLista t = ListaDaNota(listas, &TListasNF::IBPT, lido,
                                 [&](QStandardItemModel& m) { NovoNFItemModel()->getIBPT(m, nf.GetID()); });
    for (int i = 0; i < t.Linhas(); ++i)
        ibpt.insert(t.Inteiro(i, QStringLiteral("ID")),
                    {t.Dinheiro(i, QStringLiteral("VTRIB_FED")), t.Dinheiro(i, QStringLiteral("VTRIB_EST"))});
    return ibpt;
}

// Plain copy, with no test of its own: PreencheProduto calls it only for an item with a positive
// ANP code.
void PreencheCombustivel(TProd& p, const INFItemComb& c)
{
    p.comb.cProdANP = c.GetCPRODANP();
    p.comb.descANP = c.GetDESCANP();
    p.comb.pGLP = c.GetPGLP();
    p.comb.pGNn = c.GetPGNN();
    p.comb.pGNi = c.GetPGNI();
    p.comb.vPart = c.GetVPART();
    p.comb.pBio = c.GetPBIO();
    p.comb.CODIF = c.GetCODIF();
    p.comb.qTemp = c.GetQTEMP();
    p.comb.UFCons = c.GetUFCONS();
    p.comb.CIDE.qBCProd = c.GetCIDE_QBCPROD();
    p.comb.CIDE.vAliqProd = c.GetCIDE_VALIQPROD();
    p.comb.CIDE.vCIDE = c.GetCIDE_VCIDE();
}

void PreencheProduto(TProd& p, const INFItem& it, int nItem)
{
    p.nItem = nItem;
    p.cProd = it.GetCPROD();
    // The NF-e layout wants the words "SEM GTIN" for a product without a barcode, not an empty
    // field. The same goes for the taxable unit below.
    p.cEAN = it.GetCEAN().trimmed().isEmpty() ? QStringLiteral("SEM GTIN") : it.GetCEAN().trimmed();
    p.cEANTrib = it.GetCEANTRIB().trimmed().isEmpty() ? QStringLiteral("SEM GTIN") : it.GetCEANTRIB().trimmed();
    p.xProd = it.GetXPROD();
    p.NCM = Digitos(it.GetNCM());
    p.CFOP = Digitos(it.GetCFOP());
    p.uCom = it.GetUCOM();
    p.qCom = it.GetQCOM();
    p.vUnCom = D(it.GetVUNCOM());
    p.vProd = it.GetVPROD();
    p.uTrib = it.GetUTRIB();
    p.qTrib = it.GetQTRIB();
    // The unit price is worked out again from the total so that quantity times price comes back to
    // vProd: 10.00 over 3 units gives 3.3333..., kept in double so that the digits aren't lost.
    // With no taxable quantity the saved price is used, which also avoids dividing by zero.
    p.vUnTrib = it.GetQTRIB() > Currency() ? D(it.GetVPROD()) / D(it.GetQTRIB()) : D(it.GetVUNTRIB());
    p.vDesc = it.GetVDESC();
    p.vFrete = it.GetVFRETE();
    p.vSeg = it.GetVSEG();
    p.vOutro = it.GetVOUTRO();
    p.indTot = ConverteCodigo<TindTot>(StrToindTot, it.GetINDTOT());
    p.xPed = it.GetXPED().trimmed();
    // Zero means there is no order item, and the field stays empty.
    if (it.GetNITEMPED() > 0) p.nItemPed = QString::number(it.GetNITEMPED());
    if (!Vazio(it.GetCEST())) p.CEST = Digitos(it.GetCEST());
    if (!Vazio(it.GetCBARRA())) p.cBarra = it.GetCBARRA();
    if (const auto c = it.GetComb(); c && c->GetCPRODANP() > 0) PreencheCombustivel(p, *c);
}

// Informação adicional do item; no CST 61 leva o texto do ICMS monofásico
// retido.
QString InformacaoDoItem(const INFItem& it)
{
    QString adic = it.GetINFADPROD().trimmed();
    const auto icms = it.GetICMS();
    // The text needs the values of the ICMS record, so a code 61 item without one keeps only its
    // own information.
    if (it.GetCSOSN_CST() == 61 && icms) {
        const QString mono = QStringLiteral("ICMS monofásico conforme Convênio|ICMS 199/2022.|BC: ") +
                             SemMilhar(icms->GetQBCMONORET(), 4) + QStringLiteral("|Aliq: ") +
                             SemMilhar(icms->GetADREMICMSRET(), 4) + QStringLiteral("|Valor do ICMS Retido: R$ ") +
                             SemMilhar(icms->GetVICMSMONORET(), 2);
        // The item's own text comes first: "Lote 7" becomes "Lote 7|ICMS monofásico...".
        adic = adic.isEmpty() ? mono : adic + QLatin1Char('|') + mono;
    }
    return adic;
}

// Copies the values whatever the code of the item is. Which of them enter the totals is decided
// separately, in PreencheICMS.
void CopiaValoresICMS(TICMS& ic, const INFItemICMS& icms)
{
    ic.modBC = ConverteCodigo<TmodBC>(StrTomodBC, icms.GetMODBC());
    ic.modBCST = ConverteCodigo<TmodBCST>(StrTomodBCST, icms.GetMODBCST());
    ic.pRedBC = icms.GetPREDBC();
    ic.vBC = icms.GetVBC();
    ic.pICMS = icms.GetPICMS();
    ic.vICMS = icms.GetVICMS();
    ic.vBCFCP = icms.GetVBCFCP();
    ic.pFCP = icms.GetPFCP();
    ic.vFCP = icms.GetVFCP();
    ic.pMVAST = icms.GetPMVAST();
    ic.pRedBCST = icms.GetPREDBCST();
    ic.vBCST = icms.GetVBCST();
    ic.pICMSST = icms.GetPICMSST();
    ic.vICMSST = icms.GetVICMSST();
    ic.vBCFCPST = icms.GetVBCFCPST();
    ic.pFCPST = icms.GetPFCPST();
    ic.vFCPST = icms.GetVFCPST();
    ic.vBCSTRet = icms.GetVBCSTRET();
    ic.vICMSSTRet = icms.GetVICMSSTRET();
    ic.vICMSSubstituto = icms.GetVICMSSUBSTITUTO();
    ic.pCredSN = icms.GetPCREDSN();
    ic.vCredICMSSN = icms.GetVCREDICMSSN();
    ic.qBCMonoRet = icms.GetQBCMONORET();
    ic.adRemICMSRet = icms.GetADREMICMSRET();
    ic.vICMSMonoRet = icms.GetVICMSMONORET();
}

// ICMS do item: CSOSN no Simples (salvo os CST aceitos nele), CST no
// Regime Normal; soma o próprio, o ST e o monofásico conforme o código.
void PreencheICMS(TICMS& ic, const INFItem& it, int regime, TSomasNF& s)
{
    const int cst = it.GetCSOSN_CST();
    ic.orig = StrToOrigemMercadoria(QString::number(it.GetORIG()));
    // In regime 1, code 102 goes as CSOSN "102", but 61 goes as CST "61"; in regime 3, code 0 goes
    // as CST "00". The padding follows the choice: three digits for CSOSN, two for CST.
    const bool csosn = (regime == 1 || regime == 4) && cst != 2 && cst != 15 && cst != 53 && cst != 61;
    if (csosn)
        ic.CSOSN = StrToCSOSNIcms(Zeros(cst, 3));
    else
        ic.CST = StrToCSTIcms(Zeros(cst, 2));
    const auto icms = it.GetICMS();
    // Origin and code are already set, so an item without an ICMS record still carries them but
    // adds nothing to the sums.
    if (!icms) return;
    CopiaValoresICMS(ic, *icms);
    bool proprio = false, st = false;
    ClassificaCSTICMS(regime, cst, proprio, st);
    // The code decides and not the amounts: a value saved in an item with CST 40 is copied to the
    // item but left out of the total. SEFAZ checks the totals against the items by these same
    // codes.
    if (proprio) {
        s.vBC += icms->GetVBC();
        s.vICMS += icms->GetVICMS();
        s.vFCP += icms->GetVFCP();
    }
    if (st) {
        s.vBCST += icms->GetVBCST();
        s.vST += icms->GetVICMSST();
        s.vFCPST += icms->GetVFCPST();
    }
    // Code 61 enters neither group above, so its quantity and its retained ICMS have sums of their
    // own. Here qBCMono adds up quantities, not money.
    if (cst == 61) {
        s.qBCMono += icms->GetQBCMONORET();
        s.vICMSMono += icms->GetVICMSMONORET();
    }
}

// Adds nothing to the sums, unlike the other taxes: the IPI total comes from the saved note, in
// PreencheTotais.
void PreencheIPI(TIPI& ipi, const INFItem& it)
{
    bool ok = false;
    ipi.CST = StrToCSTIPI(ok, Zeros(it.GetIPI_CST(), 2));
    ipi.cEnq = it.GetIPI_CENQ();
    ipi.vBC = it.GetIPI_VBC();
    ipi.pIPI = it.GetIPI_PORCENT();
    ipi.vIPI = it.GetIPI_VALOR();
}

// PIS e COFINS; só os CST tributados entram nos totais.
void PreenchePISCOFINS(TImposto& imp, const INFItem& it, TSomasNF& s)
{
    // PIS and COFINS are handled separately, and either record may be missing. The percentage
    // fields and the per-quantity ones are both copied.
    if (const auto pis = it.GetPIS()) {
        imp.PIS.CST = StrToCSTPis(Zeros(pis->GetCST(), 2));
        imp.PIS.vBC = pis->GetVBC();
        imp.PIS.pPIS = pis->GetPPIS();
        imp.PIS.vPIS = pis->GetVPIS();
        imp.PIS.qBCProd = pis->GetQBCPROD();
        imp.PIS.vAliqProd = pis->GetVALIQPROD();
        // A PIS value saved with CST 6 stays in the item and out of the total; with CST 1 it
        // enters both. COFINS below follows the same rule.
        if (CSTPisCofinsTributado(pis->GetCST())) s.vPIS += pis->GetVPIS();
    }
    if (const auto cof = it.GetCOFINS()) {
        imp.COFINS.CST = StrToCSTCofins(Zeros(cof->GetCST(), 2));
        imp.COFINS.vBC = cof->GetVBC();
        imp.COFINS.pCOFINS = cof->GetPCOFINS();
        imp.COFINS.vCOFINS = cof->GetVCOFINS();
        imp.COFINS.qBCProd = cof->GetQBCPROD();
        imp.COFINS.vAliqProd = cof->GetVALIQPROD();
        if (CSTPisCofinsTributado(cof->GetCST())) s.vCOFINS += cof->GetVCOFINS();
    }
}

// IBS/CBS do item: só com o CST e a classificação tributária.
void PreencheIBSCBS(TIBSCBS& g, const INFItemIBSCBS& ibs, TSomasNF& s)
{
    g.CST = StrToCSTIBSCBS(Zeros(ibs.GetCST(), 3));
    g.cClassTrib = ibs.GetCCLASSTRIB();
    g.gIBSCBS.vBC = D(ibs.GetVBC());
    g.gIBSCBS.vIBS = D(ibs.GetVIBS());
    g.gIBSCBS.gIBSUF.pIBSUF = D(ibs.GetPIBSUF());
    g.gIBSCBS.gIBSUF.vIBSUF = D(ibs.GetVIBSUF());
    // One saved IBS reduction serves both the state part and the city part; only the effective
    // rates are saved separately for each.
    g.gIBSCBS.gIBSUF.gRed.pRedAliq = D(ibs.GetPRED_IBS());
    g.gIBSCBS.gIBSUF.gRed.pAliqEfet = D(ibs.GetPALIQEFET_IBSUF());
    g.gIBSCBS.gIBSMun.pIBSMun = D(ibs.GetPIBSMUN());
    g.gIBSCBS.gIBSMun.vIBSMun = D(ibs.GetVIBSMUN());
    g.gIBSCBS.gIBSMun.gRed.pRedAliq = D(ibs.GetPRED_IBS());
    g.gIBSCBS.gIBSMun.gRed.pAliqEfet = D(ibs.GetPALIQEFET_IBSMUN());
    g.gIBSCBS.gCBS.pCBS = D(ibs.GetPCBS());
    g.gIBSCBS.gCBS.vCBS = D(ibs.GetVCBS());
    g.gIBSCBS.gCBS.gRed.pRedAliq = D(ibs.GetPRED_CBS());
    g.gIBSCBS.gCBS.gRed.pAliqEfet = D(ibs.GetPALIQEFET_CBS());
    s.vBCIBS += D(ibs.GetVBC());
    s.vIBSUF += D(ibs.GetVIBSUF());
    s.vIBSMun += D(ibs.GetVIBSMUN());
    // Summed from its own saved field and not from the state and city parts, so the three must
    // already agree in each item.
    s.vIBS += D(ibs.GetVIBS());
    s.vCBS += D(ibs.GetVCBS());
}

// Imposto seletivo do item: só com o CST, a classificação e a base.
void PreencheImpostoSeletivo(TgIS& g, const INFItemIBSCBS& ibs, TSomasNF& s)
{
    g.CSTIS = Zeros(ibs.GetIS_CST(), 3);
    g.cClassTribIS = ibs.GetIS_CCLASSTRIB();
    g.vBCIS = D(ibs.GetIS_VBC());
    g.pIS = D(ibs.GetIS_PALIQ());
    g.vIS = D(ibs.GetIS_VALOR());
    s.vIS += D(ibs.GetIS_VALOR());
}

void PreencheImpostos(TImposto& imp, const INFItem& it, int regime, TSomasNF& s)
{
    PreencheICMS(imp.ICMS, it, regime, s);
    PreencheIPI(imp.IPI, it);
    PreenchePISCOFINS(imp, it, s);
    const auto ibs = it.GetIBSCBS();
    // ICMS, IPI, PIS and COFINS are complete by now, so an item without this record simply goes
    // without the newer taxes.
    if (!ibs) return;
    // Zero is a real code here ("000"), which is why the test is >= 0; a negative code means that
    // none was chosen. The selective tax below has its own test and can go without IBS and CBS.
    if (ibs->GetCST() >= 0 && !Vazio(ibs->GetCCLASSTRIB())) PreencheIBSCBS(imp.IBSCBS, *ibs, s);
    if (ibs->GetIS_CST() >= 0 && !Vazio(ibs->GetIS_CCLASSTRIB()) && ibs->GetIS_VBC() > Currency())
        PreencheImpostoSeletivo(imp.IS, *ibs, s);
}

// Um det por item: produto, informação adicional, tributos aproximados (com
// a lei da transparência), o item da nota de origem na devolução por item e
// os impostos.
void PreencheItens(TNFe& n, const std::vector<std::shared_ptr<INFItem>>& itensNF, int regime,
                   const TTributosIBPT* ibpt, const QString& chaveDevolucao, TSomasNF& s)
{
    for (int i = 0; i < int(itensNF.size()); ++i) {
        const INFItem& it = *itensNF[size_t(i)];
        TDetCollectionItem& det = n.Det.New();
        // The item number is the position in the vector, starting at 1, so the order in which the
        // caller delivers the items becomes the numbering of the document.
        PreencheProduto(det.Prod, it, i + 1);
        const QString adic = InformacaoDoItem(it);
        if (!Vazio(adic)) det.infAdProd = adic;
        if (ibpt) {
            // An item without a row in the table gets a pair of zeros.
            const auto t = ibpt->value(it.GetID());
            // Each part is rounded before adding, here and in the sums, so the total of the note
            // is exactly the sum of its items. With 1.004 federal and 1.004 state the item shows
            // 2.00; rounding only the sum, 2.008, would show 2.01.
            det.Imposto.vTotTrib = t.first.ArredondaCasas(2) + t.second.ArredondaCasas(2);
            s.vFed += t.first.ArredondaCasas(2);
            s.vEst += t.second.ArredondaCasas(2);
        }
        // Both are needed: the key of the original note and the number of the item in it. An item
        // without that number goes without the reference.
        if (!chaveDevolucao.isEmpty() && it.GetREF_NITEM() > 0) {
            det.DFeReferenciado.chaveAcesso = chaveDevolucao;
            det.DFeReferenciado.nItem = it.GetREF_NITEM();
        }
        PreencheImpostos(det.Imposto, it, regime, s);
    }
}

// The total has two sources. The taxes come from the sums made while walking the items, while
// products, discount, freight, insurance, other costs and the final value come from the saved
// note. Nothing is worked out again here to reconcile them, so the saved note must already match
// its items.
void PreencheTotais(TTotal& total, const INF& nf, const TSomasNF& s)
{
    TICMSTot& t = total.ICMSTot;
    t.vBC = s.vBC;
    t.vICMS = s.vICMS;
    t.vFCP = s.vFCP;
    t.vBCST = s.vBCST;
    t.vST = s.vST;
    t.vFCPST = s.vFCPST;
    t.qBCMonoRet = s.qBCMono;
    t.vICMSMonoRet = s.vICMSMono;
    t.vPIS = s.vPIS;
    t.vCOFINS = s.vCOFINS;
    t.vProd = nf.GetVPROD();
    t.vDesc = nf.GetVDESC();
    t.vFrete = nf.GetVFRETE();
    t.vSeg = nf.GetVSEG();
    t.vOutro = nf.GetVOUTRO();
    t.vNF = nf.GetVNF();
    // The NFC-e has no IPI, so its total is forced to zero even if the note has a value saved.
    t.vIPI = nf.GetMODELO() == 55 ? nf.GetVIPI() : Currency();
    t.vII = Currency();
    // Stays zero when the transparency law is off for the note, because PreencheItens then never
    // feeds these two sums.
    t.vTotTrib = s.vFed + s.vEst;
    total.IBSCBSTot.vBCIBSCBS = s.vBCIBS;
    total.IBSCBSTot.gIBS.gIBSUF.vIBSUF = s.vIBSUF;
    total.IBSCBSTot.gIBS.gIBSMun.vIBSMun = s.vIBSMun;
    total.IBSCBSTot.gIBS.vIBS = s.vIBS;
    total.IBSCBSTot.gCBS.vCBS = s.vCBS;
    total.ISTot.vIS = s.vIS;
}

// Transporte da NF-e: modalidade, transportadora, veículo e volumes.
void PreencheTransporte(TNFe& n, const INF& nf, const TListasNF* listas)
{
    n.Transp.modFrete = ConverteCodigo<TpcnModalidadeFrete>(StrToModalidadeFrete, nf.GetMODFRETE());
    // The name decides for the whole group: a carrier with only a document isn't sent. The vehicle
    // below depends only on its plate, and the volumes on neither.
    if (!Vazio(nf.GetTRANSP_XNOME())) {
        TTransporta& tr = n.Transp.Transporta;
        tr.CNPJCPF = Limpo(nf.GetTRANSP_CNPJCPF());
        tr.xNome = nf.GetTRANSP_XNOME();
        tr.IE = NFTexto::IEOuIsento(nf.GetTRANSP_IE(), 14);
        tr.xEnder = nf.GetTRANSP_XENDER();
        tr.xMun = nf.GetTRANSP_XMUN();
        tr.UF = nf.GetTRANSP_UF();
    }
    if (!Vazio(nf.GetVEIC_PLACA())) {
        n.Transp.veicTransp.placa = nf.GetVEIC_PLACA();
        n.Transp.veicTransp.UF = nf.GetVEIC_UF();
        n.Transp.veicTransp.RNTC = nf.GetVEIC_RNTC();
    }
    QStandardItemModel lido;
    const TLista vols =
        ListaDaNota(listas, &TListasNF::Vol, lido, [&](QStandardItemModel& m) { NovoNFVolModel()->get(m, nf.GetID()); });
    for (int i = 0; i < vols.Linhas(); ++i) {
        TVolCollectionItem& v = n.Transp.Vol.New();
        v.qVol = vols.Inteiro(i, QStringLiteral("QVOL"));
        v.esp = vols.Texto(i, QStringLiteral("ESP"));
        v.marca = vols.Texto(i, QStringLiteral("MARCA"));
        v.nVol = vols.Texto(i, QStringLiteral("NVOL"));
        v.pesoL = vols.Dinheiro(i, QStringLiteral("PESOL"));
        v.pesoB = vols.Dinheiro(i, QStringLiteral("PESOB"));
    }
}

// Cobrança da NF-e: fatura e duplicatas.
void PreencheCobranca(TNFe& n, const INF& nf, const TListasNF* listas)
{
    n.Cobr.Fat.nFat = nf.GetFAT_NFAT();
    n.Cobr.Fat.vOrig = nf.GetFAT_VORIG();
    n.Cobr.Fat.vDesc = nf.GetFAT_VDESC();
    n.Cobr.Fat.vLiq = nf.GetFAT_VLIQ();
    QStandardItemModel lido;
    const TLista dups =
        ListaDaNota(listas, &TListasNF::Dup, lido, [&](QStandardItemModel& m) { NovoNFDupModel()->get(m, nf.GetID()); });
    for (int i = 0; i < dups.Linhas(); ++i) {
        TDupCollectionItem& d = n.Cobr.Dup.New();
        d.nDup = dups.Texto(i, QStringLiteral("NDUP"));
        // An empty or unreadable date becomes an invalid QDate, not an error.
        d.dVenc = dups.Campo(i, QStringLiteral("DVENC")).toDate();
        d.vDup = dups.Dinheiro(i, QStringLiteral("VDUP"));
    }
}

// Formas de pagamento e o troco somado; cartão, bandeira, autorização ou
// credenciadora marcam o pagamento como não integrado.
void PreenchePagamentos(TNFe& n, const INF& nf, const TListasNF* listas)
{
    QStandardItemModel lido;
    const TLista pags =
        ListaDaNota(listas, &TListasNF::Pag, lido, [&](QStandardItemModel& m) { NovoNFPagModel()->get(m, nf.GetID()); });
    bool ok = false;
    Currency troco;
    for (int i = 0; i < pags.Linhas(); ++i) {
        TpagCollectionItem& pg = n.pag.New();
        const int tPag = pags.Inteiro(i, QStringLiteral("TPAG"));
        const int tBand = pags.Inteiro(i, QStringLiteral("TBAND"));
        const QString xPag = pags.Texto(i, QStringLiteral("XPAG"));
        const QString cAut = pags.Texto(i, QStringLiteral("CAUT"));
        const QString credenc = pags.Texto(i, QStringLiteral("CNPJ_CREDENC"));
        pg.tPag = StrTotPag(ok, Zeros(tPag, 2));
        pg.vPag = pags.Dinheiro(i, QStringLiteral("VPAG"));
        // Zero means no brand was given, and the field keeps its default.
        if (tBand > 0) pg.tBand = StrTotBand(ok, Zeros(tBand, 2));
        if (!Vazio(xPag)) pg.xPag = xPag;
        if (!Vazio(cAut)) pg.cAut = cAut;
        if (!Vazio(credenc)) pg.CNPJ = Limpo(credenc);
        // The code of the payment isn't the only reason: code 1 with an authorization filled in is
        // marked too, while code 1 with none of these fields keeps the default.
        if (PagamentoExigeCartao(tPag) || tBand > 0 || !Vazio(cAut) || !Vazio(credenc))
            pg.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
        // Change is saved row by row, but the document has a single field for it, so the rows are
        // added up.
        troco += pags.Dinheiro(i, QStringLiteral("VTROCO"));
    }
    n.pag.vTroco = troco;
}

// Informações adicionais; com a lei da transparência e tributo a mostrar,
// a frase dos tributos aproximados vai ao fim do texto do contribuinte.
void PreencheInformacoesAdicionais(TNFe& n, const INF& nf, const TSomasNF& s)
{
    n.InfAdic.infAdFisco = nf.GetINFADFISCO();
    QString cpl = nf.GetINFCPL().trimmed();
    // The amounts were rounded item by item, so the phrase shows the same figures that make up
    // vTotTrib. With the law on but no tax found, the phrase is left out.
    if (nf.GetLEI_TRANSP_FISCAL() && s.vFed + s.vEst > Currency()) {
        const QString frase = QStringLiteral("Trib aprox R$ ") + SemMilhar(s.vFed, 2) +
                              QStringLiteral(" Federal, R$ ") + SemMilhar(s.vEst, 2) +
                              QStringLiteral(" Estadual, fonte IBPT/") + DominioIBPT;
        cpl = cpl.isEmpty() ? frase : cpl + QLatin1Char('|') + frase;
    }
    // The layout limits this field to 5000 characters. The cut falls on the end of the text, after
    // the phrase has been joined.
    n.InfAdic.infCpl = cpl.left(5000);
}

// Responsável técnico (dados de implantação; sem CNPJ o grupo não sai).
void PreencheResponsavelTecnico(TNFe& n, const TListasNF* listas)
{
    // The values are read by position below, so a supplied list is accepted only with exactly
    // four; otherwise they are read from CONFIG, which always gives four, empty when missing.
    const QStringList respTec =
        listas && listas->RespTec.size() == 4 ? listas->RespTec : RespTecConfigurado(nullptr);
    n.infRespTec.CNPJ = Digitos(respTec[0]);
    n.infRespTec.xContato = respTec[1];
    n.infRespTec.email = respTec[2];
    n.infRespTec.fone = Digitos(respTec[3]);
}

} // namespace

// The pointer to the note and those of the items must not be null, since they are used without a
// test. The order of the calls matters: the references give the key the items need, and the items
// give the sums the totals and the additional information need.
void PreencheNFe(TDoxNFe& componente, const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
                 const TListasNF* listas, const QDateTime& emissao)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const TConfiguracoesNFe& cfg = componente.Configuracoes();
    // Each call adds another note and leaves the earlier ones in place, so a caller that wants a
    // single note must start from an empty list.
    TNFe& n = componente.NotasFiscais().Add().NFe();
    // The regime saved in the note comes before the company's current one, so a later change in
    // the settings doesn't reclassify a note that has it saved.
    int regime = nf->GetCRT();
    if (regime < 1) regime = Config->GetRegime();
    const bool homologacao = cfg.WebServices().Ambiente() == TDoxTipoAmbiente::taHomologacao;

    PreencheIdentificacao(n.Ide, *nf, cfg, emissao);
    const QString chaveDevolucao = PreencheReferenciados(n.Ide, *nf, listas);
    PreencheEmitente(n.Emit, regime);
    PreencheDestinatario(n, *nf, homologacao);
    PreencheRetiradaEEntrega(n, *nf);

    TSomasNF somas;
    // Keeps two cases apart: without the law the items receive a null pointer and skip the
    // approximate taxes, while an empty table under the law gives them zeros.
    std::optional<TTributosIBPT> ibpt;
    if (nf->GetLEI_TRANSP_FISCAL()) ibpt = LeTributosIBPT(*nf, listas);
    PreencheItens(n, itensNF, regime, ibpt ? &*ibpt : nullptr, chaveDevolucao, somas);
    PreencheTotais(n.Total, *nf, somas);

    // The NFC-e goes with no freight and without transport or billing groups, so its saved volumes
    // and duplicates aren't even read. Payments below are filled for both models.
    if (nf->GetMODELO() == 65) {
        n.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    } else {
        PreencheTransporte(n, *nf, listas);
        PreencheCobranca(n, *nf, listas);
    }
    PreenchePagamentos(n, *nf, listas);
    PreencheInformacoesAdicionais(n, *nf, somas);
    PreencheResponsavelTecnico(n, listas);
}
