/*
 * Builds the XML tree of an NF-e or NFC-e from the TNFe model. GerarXml is the entry point: it
 * sets the version-dependent flags, makes the access key, and then hangs infNFe, the supplement,
 * the signature and the protocol on the document. The Gerar methods return detached nodes or lists
 * of nodes, with null for a group that is not to be written, and the caller appends them, so the
 * order of the calls is the order of the elements. Invalid data does not stop the work; it becomes
 * an entry in the alert list. Some steps also write back to the model, such as the Id, the check
 * digit and the texts for the test environment.
 */
#include "fiscal/nfe/pcnNFeW.h"
#include "fiscal/nfe/pcnNFeWApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

#include <cmath>

namespace {

using namespace nfe_escrita;

// Given to the NFe element and, when there is a protocol, to the nfeProc element around it. The
// inner groups are created without naming it.
const QString kNameSpaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Ends in a space because AdicionarAlertaOcorrencias appends the limit right after it, as in
// "Máximo 999".
const QString kMsgOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
// Shared by GerarDetProd, which writes it in place of an empty GTIN, and ConferirGTIN, which lets
// it through without checking digits. Both have to use the same text.
const QString kSemGTIN = QStringLiteral("SEM GTIN");
// The spelling that goes out. IEParaEscrita accepts any letter case and writes this one.
const QString kIsento = QStringLiteral("ISENTO");
// Replaces the recipient's name in the test environment. It is not the same text as the one for
// the first product below, so the two constants cannot be merged.
const QString kDestHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kProdHomologacao =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Descrições repetidas nos grupos de endereço.
const QString dLgr = QStringLiteral("Logradouro");
const QString dNro = QStringLiteral("Número do Logradouro");
const QString dCpl = QStringLiteral("Complemento");
const QString dBairro = QStringLiteral("Bairro");
const QString dMun = QStringLiteral("Código IBGE do município");
const QString dXMun = QStringLiteral("Nome do município");
const QString dUF = QStringLiteral("Sigla da UF");
const QString dCEP = QStringLiteral("CEP");
const QString dPais = QStringLiteral("Código do País");
const QString dXPais = QStringLiteral("Nome do País");
const QString dFone = QStringLiteral("Telefone");
const QString dEmail = QStringLiteral("Endereço de E-mail");
const QString dIE = QStringLiteral("Inscrição Estadual");
const QString dNome = QStringLiteral("Razão social ou Nome");

// Data e hora que contam como preenchidas (nem nula, nem 30/12/1899).
bool DataHoraPreenchida(const QDateTime& dh)
{
    return DataHoraPreenchidaDFe(dh);
}

// Anexa cada elemento da lista ao pai, na ordem.
void AnexarTodos(TDoxXmlNode* pai, TListaElementos lista)
{
    // The list comes by value and its nodes are moved out one by one, so ownership passes to the
    // parent. A caller that keeps a named list has to move it in. An empty list appends nothing.
    for (auto& e : lista) pai->AppendChild(std::move(e));
}

// Two fixed decimals with a point, whatever the machine's locale: 4 gives "4.00" and 3.1 gives
// "3.10". Used for the versao attributes.
QString VersaoComPonto(double versao)
{
    return QString::number(versao, 'f', 2);
}

// "ISENTO" fica como está; o resto vira só dígitos.
QString IEParaEscrita(const QString& ie)
{
    // The trim comes before the comparison, so " isento " gives "ISENTO". Anything else loses its
    // punctuation: "123.456.789" gives "123456789".
    const QString t = ie.trimmed();
    return t.compare(kIsento, Qt::CaseInsensitive) == 0 ? kIsento : SomenteDigitos(t);
}

} // namespace

// ---------------------------------------------------------------------------
// Construção e apoio

TNFeXmlWriter::TNFeXmlWriter(TNFe& nfe)
    : NFe(nfe), procNFe(&nfe.procNFe)
{
    // procNFe points into the object received by the constructor, so that object has to outlive
    // the writer.
    Opcoes(); // cria as opções com os padrões da NF-e
}

TNFeXmlWriter::~TNFeXmlWriter() = default;

// Opcoes() is read elsewhere here as TNFeXmlWriterOptions, with fields such as
// NormatizarMunicipios and CamposFatObrigatorios, so the object made here has to be of that type.
std::unique_ptr<TDoxXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

// The offset comes from the issuer's state in ide.cUF and not from the machine. The dates of ide
// and the protocol's receipt time go through here, so they share one rule. A result such as
// "yyyy-MM-ddThh:mm:ss-03:00" has 25 characters, the size asked for in dhEmi, dhSaiEnt and dhCont.
QString TNFeXmlWriter::DataHoraComFuso(const QDateTime& dataHora) const
{
    return DataHoraComFusoUF(dataHora, NFe.Ide.cUF);
}

// Changes its arguments in place. The address methods therefore pass local copies of code, name
// and UF, and the model keeps what the caller had filled in.
void TNFeXmlWriter::AjustarMunicipioUF(int& cMun, QString& xMun, QString& UF, int cPais) const
{
    // Opcoes() is not a const method, hence the cast in this const one. The options are only read
    // here.
    const TNFeXmlWriterOptions& op = const_cast<TNFeXmlWriter*>(this)->Opcoes();
    AjustarMunicipioUFDFe(cMun, xMun, UF, cPais, op.NormatizarMunicipios, op.PathArquivoMunicipios);
}

// Reports a group that repeats more often than the layout allows. It only adds the alert: the
// callers still write every occurrence, so the excess shows up in the XML as well.
void TNFeXmlWriter::AdicionarAlertaOcorrencias(const QString& id, const QString& tag, const QString& descricao,
                                               int maximo)
{
    AdicionarAlerta(id, tag, kMsgOcorrencias + QString::number(maximo), descricao);
}

// ---------------------------------------------------------------------------
// Quadro do documento

void TNFeXmlWriter::DefinirChaveAcesso()
{
    // Chave de acesso: o CNPJ da avulsa, quando há, no lugar do emitente. O
    // ano e o mês são os do instante da emissão no fuso do estado (o mesmo de
    // dhEmi), qualquer que seja o fuso da máquina.
    TIde& ide = NFe.Ide;
    const QString dono = NFe.Avulsa.CNPJ.trimmed().isEmpty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
    // The number, series, model, emission type and numeric code all go into the key, so they need
    // their final values before this point. Changing one of them later would leave ide and Id in
    // disagreement.
    ChaveAcesso = MontarChaveAcesso(ide.cUF, dono, ide.serie, ide.dEmi, ide.nNF,
                                    TipoEmissaoToStr(ide.tpEmis).toInt(), ide.cNF, ide.mod);
    // The Id is the key with the "NFe" prefix. The signature's URI is derived from this same
    // field, which ties the signature to infNFe.
    NFe.infNFe.ID = QStringLiteral("NFe") + ChaveAcesso;
    // The digit is read back from the finished key, so a cDV set by the caller is replaced and
    // always agrees with the Id.
    ide.cDV = ExtrairDigitoChave(ChaveAcesso);
    // Um código abaixo de -1 pede 00000000: o modelo o mantém, para que a
    // próxima geração não sorteie outro.
    if (ide.cNF >= -1) ide.cNF = ExtrairCodigoChave(ChaveAcesso);
}

// Runs the whole generation. The order matters: flags first, because the Gerar methods consult
// them; then the key, because infNFe contains it; then the tree from the inside out. It returns
// true in every case, so whoever needs to know about bad data has to look at ListaDeAlertas.
bool TNFeXmlWriter::GerarXml()
{
    TipoDFe = ModeloDF;
    tpNFDebito = NFe.Ide.tpNFDebito;
    IBSCBSGerado = false;  // IBSCBSTot só com grupo IBSCBS em item deste documento
    // Cleared on each run, otherwise alerts from an earlier generation would mix with those of
    // this one.
    ListaDeAlertas.clear();

    // The version is handled as an integer in hundredths, 3.10 being 310 and 4.00 being 400, so
    // the comparisons do not depend on floating-point rounding.
    const int versao = VersaoCentesimos();
    Versao310OuSuperior = versao >= 310;
    // Percentages have 4 decimals from 3.10 on and 2 before that. The unit price, next line, has
    // 10 decimals from 2.00 on and 4 before. Both are kept in members because the item methods use
    // them, so those methods depend on this having run.
    FormatoPercentual = Versao310OuSuperior ? T::tcDecimal4 : T::tcDecimal2;
    FormatoValorUnitario = versao >= 200 ? T::tcDecimal10 : T::tcDecimal4;

    // Has to come before GerarInfNFe: the Id attribute, cNF and cDV in ide, and the hash in
    // infRespTec are all taken from what it sets.
    DefinirChaveAcesso();

    // Drops the tree of an earlier run before a new root is set.
    Document().Clear();
    No nfe = CreateElement(QStringLiteral("NFe"), kNameSpaceNFe);
    // Plain pointer with no ownership. It is reassigned in both branches below, once the node has
    // been moved into the document.
    TDoxXmlNode* noNFe = nfe.get();
    // The protocol number decides the shape of the file. With it, the root is nfeProc, holding NFe
    // and later protNFe; without it, NFe itself is the root.
    const bool comProtocolo = procNFe && !procNFe->nProt.trimmed().isEmpty();
    if (comProtocolo) {
        No proc = CreateElement(QStringLiteral("nfeProc"), kNameSpaceNFe);
        proc->SetAttribute(QStringLiteral("versao"), VersaoComPonto(NFe.infNFe.Versao));
        TDoxXmlNode* raiz = Document().SetRoot(std::move(proc));
        noNFe = raiz->AppendChild(std::move(nfe));
    } else {
        noNFe = Document().SetRoot(std::move(nfe));
    }

    noNFe->AppendChild(GerarInfNFe());
    // Optional hook that runs when infNFe is already built and the supplement is not. What it puts
    // in infNFeSupl is still picked up by the next line; a change to other data of the note would
    // come too late for the tree.
    if (AntesDeInfNFeSupl) AntesDeInfNFeSupl();
    noNFe->AppendChild(GerarInfNFeSupl());

    const TSignature& sig = NFe.signature;
    bool assinatura = false;
    // The two conditional modes are not opposites. One asks for digest, signature value and
    // certificate all filled, the other for all three empty. A signature with only the digest
    // filled, for example, is written in neither.
    switch (Opcoes().ModoAssinatura) {
    case TModoAssinatura::maSempre: assinatura = true; break;
    case TModoAssinatura::maNunca: assinatura = false; break;
    case TModoAssinatura::maSeAssinada:
        assinatura = !sig.DigestValue.isEmpty() && !sig.SignatureValue.isEmpty() && !sig.X509Certificate.isEmpty();
        break;
    case TModoAssinatura::maSeNaoAssinada:
        assinatura = sig.DigestValue.isEmpty() && sig.SignatureValue.isEmpty() && sig.X509Certificate.isEmpty();
        break;
    }
    if (assinatura) {
        // RetirarPrefixoChave takes the prefix off the Id and "#NFe" puts it back, so the
        // reference matches the Id attribute of infNFe without doubling the prefix.
        NFe.signature.URI = QStringLiteral("#NFe") + RetirarPrefixoChave(NFe.infNFe.ID);
        noNFe->AppendChild(GerarSignature(NFe.signature));
    }

    // Comes after the signature and goes under nfeProc, as a sibling of NFe and not inside it.
    if (comProtocolo) Document().Root()->AppendChild(GerarProtNFe());
    return true;
}

// Assembles the main group. The layout fixes the sequence of the children, so a new group has to
// be inserted at its own position and not at the end.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarInfNFe()
{
    No inf = CreateElement(QStringLiteral("infNFe"));
    inf->SetAttribute(QStringLiteral("Id"), NFe.infNFe.ID);
    inf->SetAttribute(QStringLiteral("versao"), VersaoComPonto(NFe.infNFe.Versao));
    const int versao = VersaoCentesimos();

    inf->AppendChild(GerarIde());
    inf->AppendChild(GerarEmit());
    inf->AppendChild(GerarAvulsa());
    const TDest& dest = NFe.Dest;
    // Only an NFC-e (model 65) can go without a recipient, and only when it has neither CNPJ/CPF
    // nor foreign identification and its UF is not "EX". In model 55 the dest group is always
    // written, even if the data is incomplete, and the field checks then raise their alerts.
    const bool semDest = NFe.Ide.mod == 65 && dest.CNPJCPF.trimmed().isEmpty()
        && dest.idEstrangeiro.trimmed().isEmpty() && dest.EnderDest.UF.trimmed() != QLatin1String("EX");
    if (!semDest) inf->AppendChild(GerarDest());
    inf->AppendChild(GerarRetirada());
    inf->AppendChild(GerarEntrega());
    AnexarTodos(inf.get(), GerarAutXML());
    // The items come before the totals for more than the layout's sake: IBSCBSGerado, reset in
    // GerarXml, depends on the items of this document, and the IBS/CBS total depends on it.
    AnexarTodos(inf.get(), GerarDet());
    inf->AppendChild(GerarTotal());
    inf->AppendChild(GerarTransp());
    inf->AppendChild(GerarCobr());
    // From 4.00 on, payments go out for any model. In the 3.x layouts they go out only for models
    // other than 55: 3.10 with model 65 has them, 3.10 with model 55 does not.
    if (versao >= 400 || (versao >= 300 && NFe.Ide.mod != 55)) AnexarTodos(inf.get(), GerarPag());
    inf->AppendChild(GerarInfIntermed());
    inf->AppendChild(GerarInfAdic());
    inf->AppendChild(GerarExporta());
    inf->AppendChild(GerarCompra());
    inf->AppendChild(GerarCana());
    // The group for the technical contact belongs to 4.00 and later, so in older layouts it is
    // left out even when filled.
    if (versao >= 400) inf->AppendChild(GerarInfRespTec());
    inf->AppendChild(GerarAgropecuario());
    return inf;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarInfNFeSupl()
{
    const TinfNFeSupl& supl = NFe.infNFeSupl;
    // The QR code decides the whole group. Without it, urlChave is not written either.
    if (supl.qrCode.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infNFeSupl"));
    const QString dQr = QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e.");
    // Só o QR-Code vai em CDATA (quando não é um endereço com "?p="); o
    // resto do documento sempre sai como texto escapado.
    if (supl.qrCode.contains(QStringLiteral("?p=")))
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 60, 1000, 1,
                                supl.qrCode, dQr, false));
    else
        no->AppendChild(AddNodeCDATA(QStringLiteral("ZX02"), QStringLiteral("qrCode"), 60, 1000, 1,
                                     supl.qrCode.trimmed(), dQr));
    // The lookup address exists from 4.00 on. In 3.10 the supplement has the QR code alone.
    if (VersaoMinima(400))
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 100, 1,
                                supl.urlChave,
                                QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"),
                                false));
    return no;
}

// Writes the authorisation data back as it is held in the model. The values are set directly on
// the elements and not through AddNode, so no size or mandatory-field alerts come from here, and
// an empty field still has its element.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarProtNFe()
{
    if (!procNFe) return nullptr;
    const TProcDFe& p = *procNFe;
    No prot = CreateElement(QStringLiteral("protNFe"));
    prot->SetAttribute(QStringLiteral("versao"), VersaoComPonto(NFe.infNFe.Versao));
    TDoxXmlNode* inf = prot->AddChild(QStringLiteral("infProt"));
    // Tag names are read as Latin-1, which is enough because they are plain ASCII. The values are
    // full QStrings.
    auto filho = [inf](const char* nome, const QString& valor) {
        inf->AddChild(QLatin1String(nome))->SetContent(valor);
    };
    filho("tpAmb", TipoAmbienteToStr(p.tpAmb));
    filho("verAplic", p.verAplic);
    filho("chNFe", p.chDFe);
    // From 3.10 on the receipt time carries the state's offset. Before that it goes without one,
    // in 19 characters, and a date that was not filled in leaves the element empty.
    QString recebimento;
    if (Versao310OuSuperior)
        recebimento = DataHoraComFuso(p.dhRecbto);
    else if (DataHoraPreenchida(p.dhRecbto))
        recebimento = p.dhRecbto.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    filho("dhRecbto", recebimento);
    filho("nProt", p.nProt);
    filho("digVal", p.digVal);
    filho("cStat", QString::number(p.cStat));
    filho("xMotivo", p.xMotivo);
    return prot;
}

// ---------------------------------------------------------------------------
// ide e documentos referenciados

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarIde()
{
    // Identification group. Most version differences of the note are found here, so check the
    // version tests around a field before moving it.
    TIde& ide = NFe.Ide;
    const int versao = VersaoCentesimos();
    No no = CreateElement(QStringLiteral("ide"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    // In these calls the numbers before the value are the smallest size, the largest size and
    // whether the field is mandatory (1) or optional (0). Here: exactly 2 digits, mandatory.
    add(AddNode(T::tcInteiro, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF,
                QStringLiteral("Código IBGE da UF")));
    // The element is already in the tree when the check fails; the alert only reports it. The
    // other validity checks in this class work the same way.
    if (!CodigoUFValido(ide.cUF))
        AdicionarAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), ERR_MSG_INVALIDO,
                        QStringLiteral("Código IBGE da UF"));
    // Counterpart of the rule in DefinirChaveAcesso: a code below -1 asks for zero and stays that
    // way in the model, so it has to be turned into 0 here to match the key.
    add(AddNode(T::tcInteiro, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1, ide.cNF < -1 ? 0 : ide.cNF,
                QStringLiteral("Código do Documento Fiscal")));
    add(AddNode(T::tcTexto, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
                QStringLiteral("Descrição da Natureza da Operação")));
    // Up to 3.x the payment indicator belongs to the note. From 4.00 on it moves to each payment,
    // in GerarPag.
    if (versao < 400)
        add(AddNode(T::tcTexto, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1,
                    IndicadorPagamentoToStr(ide.indPag), QStringLiteral("Indicador da forma de pagamento")));
    add(AddNode(T::tcInteiro, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.mod,
                QStringLiteral("Modelo do Documento Fiscal")));
    add(AddNode(T::tcInteiro, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie,
                QStringLiteral("Série do Documento Fiscal")));
    add(AddNode(T::tcInteiro, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF,
                QStringLiteral("Numero do Documento Fiscal")));

    const QString dEmissao = QStringLiteral("Data de emissão");
    const QString dSaida = QStringLiteral("Data de saída ou entrada da mercadoria/produto");
    // From 3.00 on, date and time are one field with offset (dhEmi, dhSaiEnt). Older layouts have
    // the date alone in dEmi and dSaiEnt, and the exit time in its own hSaiEnt.
    if (versao >= 300) {
        add(AddNode(T::tcTexto, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1, DataHoraComFuso(ide.dEmi),
                    dEmissao));
        // The exit date applies to model 55 only. It is tested beforehand, so a date that was not
        // filled in never reaches the conversion with offset.
        if (ide.mod == 55 && DataHoraPreenchida(ide.dSaiEnt))
            add(AddNode(T::tcTexto, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0,
                        DataHoraComFuso(ide.dSaiEnt), dSaida));
    } else {
        // An invalid date and time is passed on as a null date, so AddNode gets a QDate in both
        // cases.
        add(AddNode(T::tcData, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1,
                    ide.dEmi.isValid() ? QVariant(ide.dEmi.date()) : QVariant(QDate()), dEmissao));
        add(AddNode(T::tcData, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0,
                    ide.dSaiEnt.isValid() ? QVariant(ide.dSaiEnt.date()) : QVariant(QDate()), dSaida));
        // The time depends on the exit date and not on itself: an hSaiEnt without dSaiEnt is not
        // written.
        if (DataHoraPreenchida(ide.dSaiEnt))
            add(AddNode(T::tcHora, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0, ide.hSaiEnt,
                        QStringLiteral("Hora de saída ou entrada da mercadoria/produto")));
    }
    add(AddNode(T::tcData, QStringLiteral("B09"), QStringLiteral("dPrevEntrega"), 10, 10, 0, ide.dPrevEntrega,
                QStringLiteral("Data de previsão de entrega")));
    add(AddNode(T::tcTexto, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFeToStr(ide.tpNF),
                QStringLiteral("Tipo do Documento Fiscal")));
    // The destination indicator came with the 3.x layouts, so 2.00 has nothing between tpNF and
    // cMunFG.
    if (versao >= 300)
        add(AddNode(T::tcTexto, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1, idDestToStr(ide.idDest),
                    QStringLiteral("Destino da Operação")));
    add(AddNode(T::tcInteiro, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG,
                QStringLiteral("Código do Município FG")));
    if (!CodigoMunicipioValido(ide.cMunFG))
        AdicionarAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), ERR_MSG_INVALIDO,
                        QStringLiteral("Código do Município FG"));
    // Zero means not informed. In that case there is neither element nor validity check, unlike
    // cMunFG above, which is mandatory.
    if (ide.cMunFGIBS > 0) {
        const QString d = QStringLiteral("Código do Município de consumo, fato gerador do IBS / CBS");
        add(AddNode(T::tcInteiro, QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), 7, 7, 0, ide.cMunFGIBS, d));
        if (!CodigoMunicipioValido(ide.cMunFGIBS))
            AdicionarAlerta(QStringLiteral("B12a"), QStringLiteral("cMunFGIBS"), ERR_MSG_INVALIDO, d);
    }
    // The references have two possible positions: here before 3.00, and after the contingency data
    // from 3.00 on. The two conditions complement each other, so the list is generated exactly
    // once and its alerts are not repeated.
    if (versao < 300) AnexarTodos(n, GerarNFref());

    add(AddNode(T::tcTexto, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                QStringLiteral("Formato de Impressão do Documento Auxiliar")));
    add(AddNode(T::tcTexto, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1, TipoEmissaoToStr(ide.tpEmis),
                QStringLiteral("Tipo de Emissão")));
    add(AddNode(T::tcInteiro, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV,
                QStringLiteral("Digito Verificador")));
    add(AddNode(T::tcTexto, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ide.tpAmb),
                QStringLiteral("Identificação do Ambiente")));
    add(AddNode(T::tcTexto, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
                QStringLiteral("Finalidade de emissão da NFe")));
    // The debit and credit types depend on the purpose of the note, so at most one of the two is
    // written, and neither for the other purposes.
    if (versao >= 400 && ide.finNFe == TpcnFinalidadeNFe::fnDebito)
        add(AddNode(T::tcTexto, QStringLiteral("B25a"), QStringLiteral("tpNFDebito"), 2, 2, 0,
                    tpNFDebitoToStr(ide.tpNFDebito), QStringLiteral("Tipo de Nota de Débito")));
    if (versao >= 400 && ide.finNFe == TpcnFinalidadeNFe::fnCredito)
        add(AddNode(T::tcTexto, QStringLiteral("B25b"), QStringLiteral("tpNFCredito"), 2, 2, 0,
                    tpNFCreditoToStr(ide.tpNFCredito), QStringLiteral("Tipo de Nota de Crédito")));
    // The final consumer and presence indicators are mandatory from 3.00 on, while the
    // intermediary indicator in the next block is optional and exists only from 4.00 on.
    if (versao >= 300) {
        add(AddNode(T::tcTexto, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1,
                    indFinalToStr(ide.indFinal), QStringLiteral("Indicador de Operação com Consumidor Final")));
        add(AddNode(T::tcTexto, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1, indPresToStr(ide.indPres),
                    QStringLiteral("Indicador de Presença do Consumidor Final")));
    }
    if (versao >= 400) {
        add(AddNode(T::tcTexto, QStringLiteral("B25b"), QStringLiteral("indIntermed"), 1, 1, 0,
                    indIntermedToStr(ide.indIntermed), QStringLiteral("Indicador de Intermediador/marketplace")));
        add(AddNode(T::tcTextoNumerico, QStringLiteral("B25c"), QStringLiteral("cIndOp"), 6, 6, 0, ide.cIndOp,
                    QStringLiteral("Código indicador do local da operação de fornecimento")));
    }
    add(AddNode(T::tcTexto, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1,
                ProcessoEmissaoToStr(ide.procEmi), QStringLiteral("Processo de emissão do DF-e")));
    add(AddNode(T::tcTexto, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
                QStringLiteral("Versão do processo de emissão")));
    // Either the date or the reason is enough to open the contingency data, and then both fields
    // are mandatory. With only the reason filled, dhCont is still requested instead of being left
    // out silently.
    if (DataHoraPreenchida(ide.dhCont) || !ide.xJust.trimmed().isEmpty()) {
        const QString d = QStringLiteral("Data e Hora da entrada em contingência");
        if (versao >= 300)
            add(AddNode(T::tcTexto, QStringLiteral("B28"), QStringLiteral("dhCont"), 25, 25, 1,
                        DataHoraComFuso(ide.dhCont), d));
        else
            add(AddNode(T::tcTexto, QStringLiteral("B28"), QStringLiteral("dhCont"), 19, 19, 1,
                        DataHoraPreenchida(ide.dhCont) ? ide.dhCont.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"))
                                                       : QString(),
                        d));
        add(AddNode(T::tcTexto, QStringLiteral("B29"), QStringLiteral("xJust"), 1, 256, 1, ide.xJust,
                    QStringLiteral("Justificativa da entrada em contingência")));
    }
    // Position of the references from 3.00 on; see the opposite test before tpImp.
    if (versao >= 300) AnexarTodos(n, GerarNFref());
    add(GerargCompraGov(ide.gCompraGov));
    add(GerargPagAntecipado(ide.gPagAntecipado));
    return no;
}

// One NFref element per referenced document. The model keeps all the possible kinds in the same
// item, and the filled field tells which one applies: a key for NF-e and CT-e, a number above zero
// for paper and producer notes, the COO for a fiscal printer.
TListaElementos TNFeXmlWriter::GerarNFref()
{
    TListaElementos lista;
    const TNFrefCollection& refs = NFe.Ide.NFref;
    for (const TNFrefCollectionItem& ref : refs) {
        No no = CreateElement(QStringLiteral("NFref"));
        if (!ref.refNFe.trimmed().isEmpty() || !ref.refNFeSig.trimmed().isEmpty())
            no->AppendChild(GerarRefNFe(ref));
        if (ref.RefNF.nNF > 0) no->AppendChild(GerarRefNF(ref));
        if (ref.RefNFP.nNF > 0) no->AppendChild(GerarRefNFP(ref));
        if (!ref.refCTe.trimmed().isEmpty()) no->AppendChild(GerarRefCTe(ref));
        if (!ref.RefECF.nCOO.trimmed().isEmpty()) no->AppendChild(GerarRefECF(ref));
        lista.push_back(std::move(no));
    }
    // The check comes after the loop and cuts nothing: with 1000 references, all 1000 are written
    // and one alert is added.
    if (refs.Count() > 999)
        AdicionarAlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"),
                                   QStringLiteral("Quantidade de Documento Fiscal"), 999);
    return lista;
}

// Chooses between the two key fields. refNFe wins when both are filled, and it is the one whose
// validity is checked; refNFeSig goes out under its own tag with no such check.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRefNFe(const TNFrefCollectionItem& ref)
{
    const QString d = QStringLiteral("Chave de acesso das NF-e referenciadas");
    if (!ref.refNFe.trimmed().isEmpty()) {
        // The prefix has to come off first: "NFe" plus the key has 47 characters, and the field
        // takes exactly 44.
        No no = AddNode(T::tcTexto, QStringLiteral("B13"), QStringLiteral("refNFe"), 44, 44, 1,
                        RetirarPrefixoChave(ref.refNFe), d);
        if (!ChaveAcessoValida(ref.refNFe))
            AdicionarAlerta(QStringLiteral("B13"), QStringLiteral("refNFe"), ERR_MSG_INVALIDO, d);
        return no;
    }
    return AddNode(T::tcTexto, QStringLiteral("B13"), QStringLiteral("refNFeSig"), 44, 44, 1,
                   RetirarPrefixoChave(ref.refNFeSig), d);
}

// Reference to a note without an access key, identified by state, period, CNPJ, model, series and
// number. It is called only when the number is above zero.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRefNF(const TNFrefCollectionItem& ref)
{
    const TRefNF& r = ref.RefNF;
    No no = CreateElement(QStringLiteral("refNF"));
    const QString dUF = QStringLiteral("Código IBGE da UF");
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B15"), QStringLiteral("cUF"), 2, 2, 1, r.cUF, dUF));
    if (!CodigoUFValido(r.cUF)) AdicionarAlerta(QStringLiteral("B15"), QStringLiteral("cUF"), ERR_MSG_INVALIDO, dUF);
    no->AppendChild(AddNode(T::tcDigitos, QStringLiteral("B16"), QStringLiteral("AAMM"), 4, 4, 1, r.AAMM,
                            QStringLiteral("Ano e Mês")));
    // The period is year and month in 4 digits, so 2403 stands for March 2024. A period that is
    // not accepted gets its own message and not the general one for invalid values.
    if (!AAMMValido(r.AAMM))
        AdicionarAlerta(QStringLiteral("B16"), QStringLiteral("AAMM"), QStringLiteral("Periodo inválido"),
                        QStringLiteral("Ano e Mês"));
    no->AppendChild(AddNodeCNPJ(QStringLiteral("B17"), r.CNPJ, 1058, true));
    const QString dMod = QStringLiteral("Modelo do Documento Fiscal");
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B18"), QStringLiteral("mod"), 2, 2, 1, r.mod, dMod));
    // The accepted models depend on the layout, hence the note's version is passed along.
    if (!ModeloRefNFValido(r.mod, NFe.infNFe.Versao))
        AdicionarAlerta(QStringLiteral("B18"), QStringLiteral("mod"), QStringLiteral("Modelo de documento inválido"),
                        dMod);
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B19"), QStringLiteral("serie"), 1, 3, 1, r.serie,
                            QStringLiteral("Série do Documento Fiscal")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20"), QStringLiteral("nNF"), 1, 9, 1, r.nNF,
                            QStringLiteral("Numero do Documento Fiscal")));
    return no;
}

// Differs from refNF in that the issuer may have a CPF or a CNPJ and has a state registration.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRefNFP(const TNFrefCollectionItem& ref)
{
    const TRefNFP& r = ref.RefNFP;
    No no = CreateElement(QStringLiteral("refNFP"));
    const QString dUF = QStringLiteral("Código IBGE da UF");
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20b"), QStringLiteral("cUF"), 2, 2, 1, r.cUF, dUF));
    if (!CodigoUFValido(r.cUF))
        AdicionarAlerta(QStringLiteral("B20b"), QStringLiteral("cUF"), ERR_MSG_INVALIDO, dUF);
    no->AppendChild(AddNode(T::tcDigitos, QStringLiteral("B20c"), QStringLiteral("AAMM"), 4, 4, 1, r.AAMM,
                            QStringLiteral("Ano e Mês")));
    if (!AAMMValido(r.AAMM))
        AdicionarAlerta(QStringLiteral("B20c"), QStringLiteral("AAMM"), QStringLiteral("Periodo inválido"),
                        QStringLiteral("Ano e Mês"));
    no->AppendChild(AddNodeCNPJCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), r.CNPJCPF, true, true));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("B20f"), QStringLiteral("IE"), 1, 14, 1, r.IE, dIE));
    // The model is text in this group and the field is an integer. Text that is not a number
    // becomes 0.
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20f"), QStringLiteral("mod"), 2, 2, 1,
                            r.mod.trimmed().toInt(), QStringLiteral("Modelo do Documento Fiscal")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20g"), QStringLiteral("serie"), 1, 3, 1, r.serie,
                            QStringLiteral("Série do Documento Fiscal")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20h"), QStringLiteral("nNF"), 1, 9, 1, r.nNF,
                            QStringLiteral("Numero do Documento Fiscal")));
    return no;
}

// Same treatment as refNFe: the prefix comes off for writing, and the key is checked as it came.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRefCTe(const TNFrefCollectionItem& ref)
{
    const QString d = QStringLiteral("Chave de acesso do CT-e referenciado");
    No no = AddNode(T::tcTexto, QStringLiteral("B20i"), QStringLiteral("refCTe"), 44, 44, 1,
                    RetirarPrefixoChave(ref.refCTe), d);
    if (!ChaveAcessoValida(ref.refCTe))
        AdicionarAlerta(QStringLiteral("B20i"), QStringLiteral("refCTe"), ERR_MSG_INVALIDO, d);
    return no;
}

// Both numbers are text in the model and are trimmed here, because they are written as integers of
// fixed width: 3 digits for the ECF and 6 for the COO.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRefECF(const TNFrefCollectionItem& ref)
{
    const TRefECF& r = ref.RefECF;
    No no = CreateElement(QStringLiteral("refECF"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("B20k"), QStringLiteral("mod"), 2, 2, 1, ECFModRefToStr(r.mod),
                            QStringLiteral("Modelo do Documento Fiscal")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20l"), QStringLiteral("nECF"), 3, 3, 1, r.nECF.trimmed(),
                            QStringLiteral("Número de ordem seqüencial do ECF")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("B20m"), QStringLiteral("nCOO"), 6, 6, 1, r.nCOO.trimmed(),
                            QStringLiteral("Número do Contador de Ordem de Operação - COO")));
    return no;
}

// ---------------------------------------------------------------------------
// Partes

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarEmit()
{
    // Issuer group. The state registration is written before it is validated, so a rejected one
    // remains in the XML with its alert.
    const TEmit& emitente = NFe.Emit;
    No no = CreateElement(QStringLiteral("emit"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNodeCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), emitente.CNPJCPF, true, true));
    add(AddNode(T::tcTexto, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, emitente.xNome, dNome));
    add(AddNode(T::tcTexto, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant,
                QStringLiteral("Nome fantasia")));
    add(GerarEnderEmit());
    add(AddNode(T::tcTexto, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1, IEParaEscrita(emitente.IE), dIE));
    // Validation is optional and does not apply when the emission process is peAvulsaFisco. The
    // registration is checked against the state in ide.cUF and not against the UF of the address,
    // and an empty one gets a different message from an invalid one.
    if (Opcoes().ValidarInscricaoEstadual && NFe.Ide.procEmi != TDoxProcessoEmissao::peAvulsaFisco) {
        if (emitente.IE.trimmed().isEmpty())
            AdicionarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), ERR_MSG_VAZIO, dIE);
        else if (!IEValida(emitente.IE.trimmed(), CodigoIBGEParaUF(NFe.Ide.cUF)))
            AdicionarAlerta(QStringLiteral("C17"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    }
    add(AddNode(T::tcTexto, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, emitente.IEST,
                QStringLiteral("Inscrição Estadual do Substituto tributário")));
    add(AddNode(T::tcTexto, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, emitente.IM,
                QStringLiteral("Inscrição Municipal")));
    // The CNAE goes together with the municipal registration: without IM it is not written, even
    // if filled.
    if (!emitente.IM.trimmed().isEmpty())
        add(AddNode(T::tcTexto, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, emitente.CNAE,
                    QStringLiteral("Classificação Nacional de Atividades Econômicas")));
    // The tax regime exists from 2.00 on. VersaoMinima uses the same scale in hundredths as
    // VersaoCentesimos.
    if (VersaoMinima(200))
        add(AddNode(T::tcTexto, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(emitente.CRT),
                    QStringLiteral("Código de Regime Tributário")));
    add(AddNode(T::tcTexto, QStringLiteral("C22"), QStringLiteral("ISUFEmit"), 8, 9, 0, emitente.ISUFEmit,
                QStringLiteral("Inscrição do emitente da Suframa")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit& e = NFe.Emit.EnderEmit;
    // Local copies, because AjustarMunicipioUF changes what it receives. From here on the written
    // and checked values are these, not those of the model.
    int cMun = e.cMun;
    QString xMun = e.xMun;
    QString uf = e.UF;
    AjustarMunicipioUF(cMun, xMun, uf, 1058);

    No no = CreateElement(QStringLiteral("enderEmit"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };
    add(AddNode(T::tcTexto, QStringLiteral("C06"), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr, dLgr));
    // The option decides how the number is completed. The recipient and the pickup and delivery
    // places go through the same function, so the addresses of the note follow one rule.
    add(AddNode(T::tcTexto, QStringLiteral("C07"), QStringLiteral("nro"), 1, 60, 1,
                AjustarNumeroEndereco(Opcoes().CompletarNumeroEndereco, e.nro), dNro));
    add(AddNode(T::tcTexto, QStringLiteral("C08"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl, dCpl));
    add(AddNode(T::tcTexto, QStringLiteral("C09"), QStringLiteral("xBairro"), 2, 60, 1, e.xBairro, dBairro));
    add(AddNode(T::tcInteiro, QStringLiteral("C10"), QStringLiteral("cMun"), 1, 7, 1, cMun, dMun));
    if (!CodigoMunicipioValido(cMun))
        AdicionarAlerta(QStringLiteral("C10"), QStringLiteral("cMun"), ERR_MSG_INVALIDO, dMun);
    add(AddNode(T::tcTexto, QStringLiteral("C11"), QStringLiteral("xMun"), 2, 60, 1, xMun, dXMun));
    add(AddNode(T::tcTexto, QStringLiteral("C12"), QStringLiteral("UF"), 2, 2, 1, uf, dUF));
    if (!UFValida(uf)) AdicionarAlerta(QStringLiteral("C12"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcInteiro, QStringLiteral("C13"), QStringLiteral("CEP"), 8, 8, 1, e.CEP, dCEP));
    // The issuer's country is fixed at 1058, the same code passed to AjustarMunicipioUF above.
    // What the model holds for the code is not consulted, though the name in xPais is.
    add(AddNode(T::tcInteiro, QStringLiteral("C14"), QStringLiteral("cPais"), 4, 4, 0, 1058, dPais));
    add(AddNode(T::tcTexto, QStringLiteral("C15"), QStringLiteral("xPais"), 1, 60, 0, e.xPais, dXPais));
    add(AddNode(T::tcTexto, QStringLiteral("C16"), QStringLiteral("fone"), 6, 14, 0, SomenteDigitos(e.fone), dFone));
    return no;
}

// The CNPJ decides whether the group exists. It is the same test DefinirChaveAcesso uses to choose
// the CNPJ of the key, so the group appears exactly when the key carries its CNPJ. Keep the two
// tests alike.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarAvulsa()
{
    const TAvulsa& a = NFe.Avulsa;
    if (a.CNPJ.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("avulsa"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };
    add(AddNode(T::tcTexto, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, a.CNPJ, DSC_CNPJ));
    add(AddNode(T::tcTexto, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, a.xOrgao,
                QStringLiteral("Orgão emitente")));
    add(AddNode(T::tcTexto, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, a.matr,
                QStringLiteral("Matrícula do agente")));
    add(AddNode(T::tcTexto, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, a.xAgente,
                QStringLiteral("Nome do agente")));
    add(AddNode(T::tcTexto, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0, SomenteDigitos(a.fone), dFone));
    add(AddNode(T::tcTexto, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, a.UF, dUF));
    if (!UFValida(a.UF)) AdicionarAlerta(QStringLiteral("D07"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcTexto, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, a.nDAR,
                QStringLiteral("Número do Documento Arrecadação de Receita")));
    add(AddNode(T::tcData, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0, a.dEmi,
                QStringLiteral("Data de emissão")));
    add(AddNode(T::tcDecimal2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0, V(a.vDAR),
                QStringLiteral("Valor total constante no Documento de arrecadação de Receita")));
    add(AddNode(T::tcTexto, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, a.repEmi,
                QStringLiteral("Repartição Fiscal emitente")));
    add(AddNode(T::tcData, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0, a.dPag,
                QStringLiteral("Data de pagamento do Documento de Arrecadação")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDest()
{
    // Not const: the test environment name and, in old layouts, the registration indicator are
    // written back to the model.
    TDest& dest = NFe.Dest;
    const int versao = VersaoCentesimos();
    const bool nfe55 = NFe.Ide.mod == 55;
    No no = CreateElement(QStringLiteral("dest"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };

    // From 3.00 on, a recipient is treated as foreign with an identification filled in or with a
    // country other than 0 and 1058. Country 249 with no identification thus gets an
    // idEstrangeiro, whose smallest size is 0. Country 0 means not informed and falls back to
    // CNPJ/CPF.
    const int cPais = dest.EnderDest.cPais;
    if (versao >= 300
        && (!dest.idEstrangeiro.trimmed().isEmpty() || (cPais != 0 && cPais != 1058)))
        add(AddNode(T::tcTexto, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1,
                    dest.idEstrangeiro, QStringLiteral("Documento de Identificação do Estrangeiro")));
    else
        add(AddNodeCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF, nfe55, true));

    // The real name is replaced in the model itself, before the field is written, and is not
    // restored afterwards.
    if (NFe.Ide.tpAmb == TDoxTipoAmbiente::taHomologacao) dest.xNome = kDestHomologacao;
    add(AddNode(T::tcTexto, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, nfe55 ? 1 : 0, dest.xNome, dNome));

    // Starts with the UF of the model and receives the adjusted one from GerarEnderDest. The
    // registration below is checked against this value, which is also defined when the address is
    // not written.
    QString ufEscrita = dest.EnderDest.UF;
    // Model 55 has the address in every case; other models have it only when the street is filled.
    if (nfe55 || !dest.EnderDest.xLgr.trimmed().isEmpty()) add(GerarEnderDest(ufEscrita));

    // Before 3.10 the layout has no such indicator. Setting it to taxpayer keeps a leftover
    // "exempt" value from suppressing the IE in the test below.
    if (versao < 310)
        dest.indIEDest = TindIEDest::inContribuinte;
    else
        add(AddNode(T::tcTexto, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1,
                    indIEDestToStr(dest.indIEDest), QStringLiteral("Indicador da IE do Destinatário")));

    const QString ie = dest.IE.trimmed();
    // An exempt recipient has no IE element. For the others, a filled IE is written in any
    // version, and an empty one only in model 55 before 3.00. So with an empty IE, 2.00 with model
    // 55 has the element and 4.00 does not.
    if (dest.indIEDest != TindIEDest::inIsento && (!ie.isEmpty() || versao < 300)) {
        if (!ie.isEmpty() || nfe55)
            add(AddNode(T::tcTexto, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1, IEParaEscrita(ie), dIE));
        // The text "ISENTO" is accepted as it is, since there is no number to check against a
        // state.
        if (Opcoes().ValidarInscricaoEstadual && !ie.isEmpty() && ie != kIsento && !IEValida(ie, ufEscrita))
            AdicionarAlerta(QStringLiteral("E17"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    }
    const QString dSuf = QStringLiteral("Inscrição na SUFRAMA");
    add(AddNode(T::tcTexto, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, dest.ISUF, dSuf));
    // The SUFRAMA registration follows the same option as the IE, although it is not one. An empty
    // registration is not checked, as the field is optional.
    if (Opcoes().ValidarInscricaoEstadual && !dest.ISUF.trimmed().isEmpty()
        && !InscricaoSUFRAMAValida(dest.ISUF.trimmed()))
        AdicionarAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), ERR_MSG_INVALIDO, dSuf);
    add(AddNode(T::tcTexto, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, dest.IM,
                QStringLiteral("Inscrição Municipal")));
    add(AddNode(T::tcTexto, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, dest.email, dEmail));
    return no;
}

// Besides the node, returns through ufEscrita the UF that was actually written, which GerarDest
// needs for validating the IE.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarEnderDest(QString& ufEscrita)
{
    const TEnderDest& e = NFe.Dest.EnderDest;
    int cMun = e.cMun;
    QString xMun = e.xMun;
    QString uf = e.UF;
    // The recipient's own country is passed, unlike the issuer's fixed one, because the address
    // may be abroad.
    AjustarMunicipioUF(cMun, xMun, uf, e.cPais);
    ufEscrita = uf;

    No no = CreateElement(QStringLiteral("enderDest"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };
    add(AddNode(T::tcTexto, QStringLiteral("E06"), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr, dLgr));
    add(AddNode(T::tcTexto, QStringLiteral("E07"), QStringLiteral("nro"), 1, 60, 1,
                AjustarNumeroEndereco(Opcoes().CompletarNumeroEndereco, e.nro), dNro));
    add(AddNode(T::tcTexto, QStringLiteral("E08"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl, dCpl));
    add(AddNode(T::tcTexto, QStringLiteral("E09"), QStringLiteral("xBairro"), 1, 60, 1, e.xBairro, dBairro));
    add(AddNode(T::tcInteiro, QStringLiteral("E10"), QStringLiteral("cMun"), 1, 7, 1, cMun, dMun));
    if (!CodigoMunicipioValido(cMun))
        AdicionarAlerta(QStringLiteral("E10"), QStringLiteral("cMun"), ERR_MSG_INVALIDO, dMun);
    add(AddNode(T::tcTexto, QStringLiteral("E11"), QStringLiteral("xMun"), 2, 60, 1, xMun, dXMun));
    add(AddNode(T::tcTexto, QStringLiteral("E12"), QStringLiteral("UF"), 2, 2, 1, uf, dUF));
    if (!UFValida(uf)) AdicionarAlerta(QStringLiteral("E12"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcInteiro, QStringLiteral("E13"), QStringLiteral("CEP"), 8, 8, 0, e.CEP, dCEP));
    add(AddNode(T::tcInteiro, QStringLiteral("E14"), QStringLiteral("cPais"), 2, 4, 0, e.cPais, dPais));
    // A negative return means the code was not accepted. A country of 0 is not checked, as it
    // counts as not informed.
    if (e.cPais > 0 && CodigoPaisValido(e.cPais) < 0)
        AdicionarAlerta(QStringLiteral("E14"), QStringLiteral("cPais"), ERR_MSG_INVALIDO, dPais);
    add(AddNode(T::tcTexto, QStringLiteral("E15"), QStringLiteral("xPais"), 2, 60, 0, e.xPais, dXPais));
    add(AddNode(T::tcTexto, QStringLiteral("E16"), QStringLiteral("fone"), 6, 14, 0, SomenteDigitos(e.fone), dFone));
    return no;
}

// Common to pickup and delivery, which have the same fields under different names. The letter
// completes the field ids used in alerts: with 'F', "02b" becomes "F02b"; with 'G', "G02b".
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarLocal(const TLocal& local, const QString& grupo, QChar letra)
{
    // The street decides whether the place exists. Without it nothing is written and no alert is
    // raised, even if other fields are filled.
    if (local.xLgr.trimmed().isEmpty()) return nullptr;
    auto id = [letra](const char* resto) { return QString(letra) + QLatin1String(resto); };
    int cMun = local.cMun;
    QString xMun = local.xMun;
    QString uf = local.UF;
    AjustarMunicipioUF(cMun, xMun, uf, local.cPais);

    No no = CreateElement(grupo);
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };
    add(AddNodeCNPJCPF(id("02"), id("02a"), local.CNPJCPF, true, false));
    add(AddNode(T::tcTexto, id("02b"), QStringLiteral("xNome"), 2, 60, 0, local.xNome, dNome));
    add(AddNode(T::tcTexto, id("03"), QStringLiteral("xLgr"), 2, 60, 1, local.xLgr, dLgr));
    add(AddNode(T::tcTexto, id("04"), QStringLiteral("nro"), 1, 60, 1,
                AjustarNumeroEndereco(Opcoes().CompletarNumeroEndereco, local.nro), dNro));
    add(AddNode(T::tcTexto, id("05"), QStringLiteral("xCpl"), 1, 60, 0, local.xCpl, dCpl));
    add(AddNode(T::tcTexto, id("06"), QStringLiteral("xBairro"), 2, 60, 1, local.xBairro, dBairro));
    add(AddNode(T::tcInteiro, id("07"), QStringLiteral("cMun"), 1, 7, 1, cMun, dMun));
    if (!CodigoMunicipioValido(cMun)) AdicionarAlerta(id("07"), QStringLiteral("cMun"), ERR_MSG_INVALIDO, dMun);
    add(AddNode(T::tcTexto, id("08"), QStringLiteral("xMun"), 2, 60, 1, xMun, dXMun));
    add(AddNode(T::tcTexto, id("09"), QStringLiteral("UF"), 2, 2, 1, uf, dUF));
    if (!UFValida(uf)) AdicionarAlerta(id("09"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcInteiro, id("10"), QStringLiteral("CEP"), 8, 8, 0, local.CEP, dCEP));
    add(AddNode(T::tcInteiro, id("11"), QStringLiteral("cPais"), 1, 4, 0, local.cPais, dPais));
    // Same rule as in the recipient's address: the country is checked only when informed.
    if (local.cPais > 0 && CodigoPaisValido(local.cPais) < 0)
        AdicionarAlerta(id("11"), QStringLiteral("cPais"), ERR_MSG_INVALIDO, dPais);
    add(AddNode(T::tcTexto, id("12"), QStringLiteral("xPais"), 2, 60, 0, local.xPais, dXPais));
    add(AddNode(T::tcTexto, id("13"), QStringLiteral("fone"), 6, 14, 0, SomenteDigitos(local.fone), dFone));
    add(AddNode(T::tcTexto, id("14"), QStringLiteral("email"), 1, 60, 0, local.email, dEmail));
    add(AddNode(T::tcTexto, id("15"), QStringLiteral("IE"), 2, 14, 0, IEParaEscrita(local.IE), dIE));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRetirada()
{
    return GerarLocal(NFe.Retirada, QStringLiteral("retirada"), QLatin1Char('F'));
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarEntrega()
{
    return GerarLocal(NFe.Entrega, QStringLiteral("entrega"), QLatin1Char('G'));
}

// One element for each person allowed to download the XML, identified by CPF or CNPJ. More than 10
// raises an alert, but all of them are written.
TListaElementos TNFeXmlWriter::GerarAutXML()
{
    TListaElementos lista;
    for (const TautXMLCollectionItem& aut : NFe.autXML) {
        No no = CreateElement(QStringLiteral("autXML"));
        no->AppendChild(AddNodeCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), aut.CNPJCPF, true, true));
        lista.push_back(std::move(no));
    }
    if (NFe.autXML.Count() > 10) AdicionarAlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), {}, 10);
    return lista;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec& r = NFe.infRespTec;
    // The CNPJ decides the group; the contact's name, e-mail and phone become mandatory once it is
    // there.
    if (r.CNPJ.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infRespTec"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No x) { n->AppendChild(std::move(x)); };
    add(AddNodeCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true));
    add(AddNode(T::tcTexto, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, r.xContato,
                QStringLiteral("Nome da pessoa a ser contatada")));
    add(AddNode(T::tcTexto, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, r.email, dEmail));
    add(AddNode(T::tcTexto, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, r.fone, dFone));
    // The identifier and the hash go together or not at all: it takes a nonzero id and a filled
    // code. The hash depends on ChaveAcesso, so it belongs to this note alone and has to be
    // computed after DefinirChaveAcesso.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        add(AddNode(T::tcInteiro, QStringLiteral("#086"), QStringLiteral("idCSRT"), 2, 2, 1, IdCSRT,
                    QStringLiteral("Identificador do código de segurança do responsável técnico")));
        add(AddNode(T::tcTexto, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1,
                    CalcularHashCSRT(CSRT, ChaveAcesso),
                    QStringLiteral("Hash do token do código de segurança do responsável técnico")));
    }
    return no;
}

// The group has two forms and writes only one. If there is any defensivo, the list goes out and
// the transit guide is ignored; the guide is considered only when the list is empty.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarAgropecuario()
{
    const Tagropecuario& agro = NFe.agropecuario;
    if (agro.defensivo.Count() > 0) {
        No no = CreateElement(QStringLiteral("agropecuario"));
        AnexarTodos(no.get(), GerarDefensivo());
        return no;
    }
    const TguiaTransito& g = agro.guiaTransito;
    // The guide's type decides: tpgNenhum means there is none, and the group is left out whole.
    if (g.tpGuia == TtpGuia::tpgNenhum) return nullptr;
    No no = CreateElement(QStringLiteral("agropecuario"));
    TDoxXmlNode* guia = no->AddChild(QStringLiteral("guiaTransito"));
    guia->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF06"), QStringLiteral("tpGuia"), 0, 1, 1,
                              tpGuiaToStr(g.tpGuia)));
    guia->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF05"), QStringLiteral("UFGuia"), 0, 2, 1, g.UFGuia));
    guia->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF07"), QStringLiteral("serieGuia"), 1, 9, 0, g.serieGuia));
    guia->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF08"), QStringLiteral("nGuia"), 1, 9, 1, g.nGuia));
    return no;
}

// Called only when the list has something in it. Above 20 entries there is one alert and no cut.
TListaElementos TNFeXmlWriter::GerarDefensivo()
{
    TListaElementos lista;
    const TdefensivoCollection& defs = NFe.agropecuario.defensivo;
    for (const TdefensivoCollectionItem& d : defs) {
        No no = CreateElement(QStringLiteral("defensivo"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF03"), QStringLiteral("nReceituario"), 1, 30, 1,
                                d.nReceituario));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZF03a"), QStringLiteral("CPFRespTec"), 1, 11, 1,
                                d.CPFRespTec));
        lista.push_back(std::move(no));
    }
    if (defs.Count() > 20) AdicionarAlertaOcorrencias(QStringLiteral("ZF02"), QStringLiteral("defensivo"), {}, 20);
    return lista;
}

// ---------------------------------------------------------------------------
// Itens

TListaElementos TNFeXmlWriter::GerarDet()
{
    // Generates the items one at a time and turns each into text before moving to the next. The
    // list returned holds what Gravar gives back and not the tree of each item.
    TListaElementos lista;
    const int total = NFe.Det.Count();
    for (int i = 0; i < total; ++i) {
        TDetCollectionItem& item = NFe.Det.Items(i);
        // cada item fica no documento já como texto: a memória dos nós dele
        // serve ao item seguinte (990 itens não ficam em nós de uma vez)
        TDoxXmlDocument::TGrupoGravado grupo(Document());
        No det = CreateElement(TEXTO_FIXO("det"));
        // The number comes from the product's data and not from the position in the list, so the
        // caller is responsible for keeping it sequential.
        det->SetAttribute(TEXTO_FIXO("nItem"), QString::number(item.Prod.nItem));
        det->AppendChild(GerarDetProd(i));
        det->AppendChild(GerarDetImposto(i));
        // The returned-tax group depends on the percentage returned: with pDevol at zero it is
        // left out, whatever the value of the tax.
        if (Positivo(item.pDevol)) det->AppendChild(GerarDetImpostoDevol(i));
        det->AppendChild(AddNode(T::tcTexto, TEXTO_FIXO("V01"), TEXTO_FIXO("infAdProd"), 1, 500, 0,
                                 item.infAdProd, TEXTO_FIXO("Informações adicionais do Produto")));
        det->AppendChild(GerarDetObsItem(i));
        det->AppendChild(AddNode(T::tcDecimal2, TEXTO_FIXO("V01"), TEXTO_FIXO("vItem"), 1, 15, 0,
                                 V(item.vItem), TEXTO_FIXO("Valor total do Item")));
        det->AppendChild(GerarDFeReferenciado(i));
        // From here on the item exists as text. Anything that still has to go inside det must be
        // appended before this line.
        lista.push_back(grupo.Gravar(std::move(det)));
    }
    if (total > 990)
        AdicionarAlertaOcorrencias(TEXTO_FIXO("H02"), TEXTO_FIXO("nItem"), TEXTO_FIXO("Numero do item"),
                                   990);
    return lista;
}

// Called right after a GTIN is written, for the commercial and the taxable unit. ValidarGTIN
// returns the reason for refusal, or an empty text when the code is accepted, and that reason
// becomes the alert's message.
void TNFeXmlWriter::ConferirGTIN(const QString& gtin, const QString& id, const QString& tag,
                                 const QString& descricao)
{
    if (gtin == kSemGTIN || gtin.isEmpty()) return;
    const QString msg = ValidarGTIN(gtin);
    if (!msg.isEmpty()) AdicionarAlerta(id, tag, msg, descricao);
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProd(int indice)
{
    // Product group of one item. The item is not const because the GTINs and the first description
    // may be replaced in the model before being written.
    TDetCollectionItem& item = NFe.Det.Items(indice);
    TProd& prod = item.Prod;
    const TIde& ide = NFe.Ide;
    const int versao = VersaoCentesimos();
    No no = CreateElement(TEXTO_FIXO("prod"));
    TDoxXmlNode* n = no.get();
    // Unlike the other add lambdas in this class, this one discards a null node, as most product
    // fields and groups are optional.
    auto add = [n](No x) {
        if (x) n->AppendChild(std::move(x));
    };

    // "SEM GTIN" no lugar do GTIN vazio, da 4.00 em diante, para emissões
    // depois de 01/12/2018.
    const bool placeholder = versao >= 400 && ide.dEmi.isValid() && ide.dEmi.date() > QDate(2018, 12, 1);
    // Only blank codes are replaced, so a GTIN given by the caller is kept. The comparison is
    // strict: a note issued on 1 December 2018 keeps the field blank, one from 2 December gets the
    // text. The replacement stays in the model.
    if (placeholder && EmBranco(prod.cEAN)) prod.cEAN = kSemGTIN;
    if (placeholder && EmBranco(prod.cEANTrib)) prod.cEANTrib = kSemGTIN;

    // Em homologação a primeira descrição é o texto de homologação (NFC-e,
    // e NF-e com DANFE simplificado tipo 2).
    if (indice == 0 && ide.tpAmb == TDoxTipoAmbiente::taHomologacao
        && (ide.mod == 65 || (ide.mod == 55 && ide.tpImp == TDoxTipoImpressao::tiSimplificadoTipo2)))
        prod.xProd = kProdHomologacao;

    add(AddNode(T::tcTexto, TEXTO_FIXO("I02"), TEXTO_FIXO("cProd"), 1, 60, 1, prod.cProd,
                TEXTO_FIXO("Código do produto ou serviço")));
    const QString dEAN = TEXTO_FIXO("Código de Barra do Item");
    add(AddNode(T::tcTexto, TEXTO_FIXO("I03"), TEXTO_FIXO("cEAN"), 0, 14, 1, prod.cEAN, dEAN));
    ConferirGTIN(prod.cEAN, TEXTO_FIXO("I03"), TEXTO_FIXO("cEAN"), dEAN);
    add(AddNode(T::tcTexto, TEXTO_FIXO("I03a"), TEXTO_FIXO("cBarra"), 3, 30, 0, prod.cBarra,
                TEXTO_FIXO("Código de Barras próprio ou de terceiros")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I04"), TEXTO_FIXO("xProd"), 1, 120, 1, prod.xProd,
                TEXTO_FIXO("Descrição do Produto ou Serviço")));
    // The NCM is mandatory from 2.00 on and optional before, so the same call serves both cases
    // with a different occurrence.
    add(AddNode(T::tcTexto, TEXTO_FIXO("I05"), TEXTO_FIXO("NCM"), 2, 8, versao >= 200 ? 1 : 0, prod.NCM,
                TEXTO_FIXO("Código NCM")));
    AnexarTodos(n, GerarDetProdNVE(indice));

    // Punctuation is removed before anything else: "28.038.00" becomes "2803800", the 7 digits the
    // field requires. The emptiness test below looks at this cleaned value.
    const QString cest = SomenteDigitos(prod.CEST);
    const QString dCEST = TEXTO_FIXO("Código Identificador da Substitução Tributária");
    if (versao >= 400) {
        // The scale indicator and the manufacturer's CNPJ complement the CEST, so without it they
        // are not written. The benefit code and the presumed credit after the block do not depend
        // on it.
        if (!cest.isEmpty()) {
            add(AddNode(T::tcTexto, TEXTO_FIXO("I05c"), TEXTO_FIXO("CEST"), 7, 7, 1, cest, dCEST));
            add(AddNode(T::tcTexto, TEXTO_FIXO("I05d"), TEXTO_FIXO("indEscala"), 1, 1, 0,
                        indEscalaToStr(prod.indEscala), TEXTO_FIXO("Indicador de Escala de Produção")));
            add(AddNode(T::tcTexto, TEXTO_FIXO("I05e"), TEXTO_FIXO("CNPJFab"), 14, 14, 0, prod.CNPJFab,
                        TEXTO_FIXO("CNPJ do Fabricante da Mercadoria")));
        }
        add(AddNode(T::tcTexto, TEXTO_FIXO("I05f"), TEXTO_FIXO("cBenef"), 8, 10, 0, prod.cBenef,
                    TEXTO_FIXO("Código de Benefício Fiscal na UF aplicado ao item")));
        AnexarTodos(n, GerarDetProdgCred(indice));
    } else {
        add(AddNode(T::tcTexto, TEXTO_FIXO("I05w"), TEXTO_FIXO("CEST"), 7, 7, 0, cest, dCEST));
    }
    add(AddNode(T::tcTexto, TEXTO_FIXO("I06"), TEXTO_FIXO("tpCredPresIBSZFM"), 1, 1, 0,
                TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM),
                TEXTO_FIXO("Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do "
                               "crédito presumido na ZFM")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I06"), TEXTO_FIXO("EXTIPI"), 2, 3, 0, prod.EXTIPI,
                TEXTO_FIXO("EX_TIPI")));
    add(AddNode(T::tcDigitos, TEXTO_FIXO("I08"), TEXTO_FIXO("CFOP"), 4, 4, 1, SomenteDigitos(prod.CFOP),
                TEXTO_FIXO("CFOP")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I09"), TEXTO_FIXO("uCom"), 1, 6, 1, prod.uCom,
                TEXTO_FIXO("Unidade Comercial")));
    add(AddNode(T::tcDecimal4, TEXTO_FIXO("I10"), TEXTO_FIXO("qCom"), 0, 15, 1, V(prod.qCom),
                TEXTO_FIXO("Quantidade Comercial")));
    // The number of decimals follows the version through the format set in GerarXml. The total in
    // vProd has 2 decimals in any version.
    add(AddNode(FormatoValorUnitario, TEXTO_FIXO("I10a"), TEXTO_FIXO("vUnCom"), 0, 21, 1, prod.vUnCom,
                TEXTO_FIXO("Valor Unitário de Comercialização")));
    add(AddNode(T::tcDecimal2, TEXTO_FIXO("I11"), TEXTO_FIXO("vProd"), 0, 15, 1, V(prod.vProd),
                TEXTO_FIXO("Valor Total Bruto dos Produtos ou Serviços")));
    const QString dEANTrib = TEXTO_FIXO("Código de Barra do Item Tributação");
    add(AddNode(T::tcTexto, TEXTO_FIXO("I12"), TEXTO_FIXO("cEANTrib"), 0, 14, 1, prod.cEANTrib, dEANTrib));
    ConferirGTIN(prod.cEANTrib, TEXTO_FIXO("I12"), TEXTO_FIXO("cEANTrib"), dEANTrib);
    add(AddNode(T::tcTexto, TEXTO_FIXO("I12a"), TEXTO_FIXO("cBarraTrib"), 3, 30, 0, prod.cBarraTrib,
                TEXTO_FIXO("Código de Barras próprio ou de terceiros (Tributação)")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I13"), TEXTO_FIXO("uTrib"), 1, 6, 1, prod.uTrib,
                TEXTO_FIXO("Unidade Tributável")));
    add(AddNode(T::tcDecimal4, TEXTO_FIXO("I14"), TEXTO_FIXO("qTrib"), 0, 15, 1, V(prod.qTrib),
                TEXTO_FIXO("Quantidade Tributável")));
    add(AddNode(FormatoValorUnitario, TEXTO_FIXO("I14a"), TEXTO_FIXO("vUnTrib"), 0, 21, 1, prod.vUnTrib,
                TEXTO_FIXO("Valor unitário de Tributação")));
    add(AddNode(T::tcDecimal2, TEXTO_FIXO("I15"), TEXTO_FIXO("vFrete"), 0, 15, 0, V(prod.vFrete),
                TEXTO_FIXO("Valor Total do Frete")));
    add(AddNode(T::tcDecimal2, TEXTO_FIXO("I16"), TEXTO_FIXO("vSeg"), 0, 15, 0, V(prod.vSeg),
                TEXTO_FIXO("Valor Total do Seguro")));
    add(AddNode(T::tcDecimal2, TEXTO_FIXO("I17"), TEXTO_FIXO("vDesc"), 0, 15, 0, V(prod.vDesc),
                TEXTO_FIXO("Valor do desconto")));
    add(AddNode(T::tcDecimal2, TEXTO_FIXO("I17a"), TEXTO_FIXO("vOutro"), 0, 15, 0, V(prod.vOutro),
                TEXTO_FIXO("Outras Despesas Acessórias")));
    if (versao >= 200)
        add(AddNode(T::tcTexto, TEXTO_FIXO("I17b"), TEXTO_FIXO("indTot"), 1, 1, 1, indTotToStr(prod.indTot),
                    TEXTO_FIXO("Indicador de soma no total da NFe")));
    // The field has a single possible content. "No" is expressed by leaving the element out, hence
    // the fixed "1".
    if (versao >= 400 && prod.indBemMovelUsado == TIndicadorEx::tieSim)
        add(AddNode(T::tcTexto, TEXTO_FIXO("I17c"), TEXTO_FIXO("indBemMovelUsado"), 1, 1, 1,
                    TEXTO_FIXO("1"), TEXTO_FIXO("Indicador de fornecimento de bem móvel usado")));
    AnexarTodos(n, GerarDetProdDI(indice));
    AnexarTodos(n, GerarDetProddetExport(indice));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I30"), TEXTO_FIXO("xPed"), 1, 15, 0, prod.xPed,
                TEXTO_FIXO("Pedido")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I31"), TEXTO_FIXO("nItemPed"), 1, 6, 0, SomenteDigitos(prod.nItemPed),
                TEXTO_FIXO("Item do Pedido de Compra da DI – adição")));
    add(AddNode(T::tcTexto, TEXTO_FIXO("I70"), TEXTO_FIXO("nFCI"), 36, 36, 0, prod.nFCI,
                TEXTO_FIXO("Número de Controle da FCI")));
    // Batch tracking entered the product group with 4.00. The specific groups that follow it are
    // called in any version.
    if (versao >= 400) AnexarTodos(n, GerarDetProdRastro(indice));
    add(GerarDetProdVeicProd(indice));
    AnexarTodos(n, GerarDetProdMed(indice));
    AnexarTodos(n, GerarDetProdArma(indice));
    add(GerarDetProdComb(indice));
    const QString dRECOPI = TEXTO_FIXO("Número do RECOPI");
    add(AddNode(T::tcTexto, TEXTO_FIXO("L109"), TEXTO_FIXO("nRECOPI"), 20, 20, 0, prod.nRECOPI, dRECOPI));
    // The RECOPI number is optional, so only a filled one is checked; its element has already been
    // added above.
    if (!EmBranco(prod.nRECOPI) && !RECOPIValido(prod.nRECOPI))
        AdicionarAlerta(TEXTO_FIXO("L109"), TEXTO_FIXO("nRECOPI"), ERR_MSG_INVALIDO, dRECOPI);
    return no;
}

// The NVE is a repeated simple element, so the list has the value nodes themselves, with no group
// around them. Each code is checked on its own, and exceeding 8 adds one more alert.
TListaElementos TNFeXmlWriter::GerarDetProdNVE(int indice)
{
    TListaElementos lista;
    const TNVECollection& nves = NFe.Det.Items(indice).Prod.NVE;
    const QString d = QStringLiteral("Nomenclatura de Valor Aduaneiro e Estatística");
    for (const TNVECollectionItem& nve : nves) {
        lista.push_back(AddNode(T::tcTexto, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, nve.NVE, d));
        if (!NVEValida(nve.NVE)) AdicionarAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), ERR_MSG_INVALIDO, d);
    }
    if (nves.Count() > 8)
        AdicionarAlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), QStringLiteral("Numero do item"), 8);
    return lista;
}

// ---------------------------------------------------------------------------
// Totais

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarTotal()
{
    // ICMSTot is always present, while the services and withholding totals return null when they
    // have no positive amount. The values come ready from the model; nothing is added up from the
    // items here.
    No no = CreateElement(QStringLiteral("total"));
    no->AppendChild(GerarICMSTot());
    no->AppendChild(GerarISSQNtot());
    no->AppendChild(GerarRetTrib());
    no->AppendChild(GerarISTot(NFe.Total.ISTot));
    no->AppendChild(GerarIBSCBSTot(NFe.Total.IBSCBSTot));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("W60"), QStringLiteral("vNFTot"), 1, 15, 0,
                            NFe.Total.vNFTot,
                            QStringLiteral("Valor Total da NF considerando os impostos por fora IBS, CBS e IS")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarICMSTot()
{
    const TICMSTot& t = NFe.Total.ICMSTot;
    const int versao = VersaoCentesimos();
    No no = CreateElement(QStringLiteral("ICMSTot"));
    TDoxXmlNode* n = no.get();
    // Serves all the fields of the group, which have 2 decimals and at most 15 characters. The
    // occurrence varies: with 1 the total is mandatory even at zero, with 0 it is optional.
    auto add = [this, n](const char* id, const char* tag, int ocorrencias, const Currency& valor, const QString& d) {
        n->AppendChild(AddNode(T::tcDecimal2, Fixo(id), Fixo(tag), 1, 15, ocorrencias, V(valor), d));
    };
    const QString dICMS = QStringLiteral("Valor do ICMS");
    const QString dFCPST = QStringLiteral("Valor do FCP retido por Substituição Tributária");
    add("W03", "vBC", 1, t.vBC, QStringLiteral("Valor da BC do ICMS"));
    add("W04", "vICMS", 1, t.vICMS, dICMS);
    // The version blocks sit in the middle of the common fields because the layout put the new
    // totals between the old ones. Moving them to the end would change the order of the elements.
    if (versao >= 310) {
        add("W04a", "vICMSDeson", 1, t.vICMSDeson, QStringLiteral("Valor do ICMS Desoneração"));
        add("W04c", "vFCPUFDest", 0, t.vFCPUFDest, dICMS);
        add("W04e", "vICMSUFDest", 0, t.vICMSUFDest, dICMS);
        add("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, dICMS);
    }
    if (versao >= 400)
        add("W04h", "vFCP", 1, t.vFCP, QStringLiteral("Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"));
    add("W05", "vBCST", 1, t.vBCST, QStringLiteral("Valor da BC do ICMS ST"));
    add("W06", "vST", 1, t.vST, QStringLiteral("Valor TOTAL Icms substituição Tributária"));
    // The FCP totals are mandatory from 4.00 on, even at zero. The single-phase quantities and
    // values that follow are optional.
    if (versao >= 400) {
        add("W06a", "vFCPST", 1, t.vFCPST, dFCPST);
        add("W06b", "vFCPSTRet", 1, t.vFCPSTRet, dFCPST);
        add("W06b1", "qBCMono", 0, t.qBCMono, QStringLiteral("Quantidade tributada"));
        add("W06c", "vICMSMono", 0, t.vICMSMono, QStringLiteral("Valor do ICMS próprio"));
        add("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, QStringLiteral("Quantidade tributada sujeita a retenção"));
        add("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, QStringLiteral("Valor do ICMS com retenção"));
        add("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, QStringLiteral("Quantidade tributada retida anteriormente"));
        add("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, QStringLiteral("Valor do ICMS retido anteriormente"));
    }
    add("W07", "vProd", 1, t.vProd, QStringLiteral("Valor Total Bruto dos Produtos ou Serviços"));
    add("W08", "vFrete", 1, t.vFrete, QStringLiteral("Valor Total do Frete"));
    add("W09", "vSeg", 1, t.vSeg, QStringLiteral("Valor Total do Seguro"));
    add("W10", "vDesc", 1, t.vDesc, QStringLiteral("Valor do desconto"));
    add("W11", "vII", 1, t.vII, QStringLiteral("Valor do Imposto de Importação"));
    add("W12", "vIPI", 1, t.vIPI, QStringLiteral("Valor do Imposto sobre Produtos Industrializados"));
    if (versao >= 400) add("W12a", "vIPIDevol", 1, t.vIPIDevol, QStringLiteral("Valor do IPI Devolvido"));
    add("W13", "vPIS", 1, t.vPIS, QStringLiteral("Valor do PIS"));
    add("W14", "vCOFINS", 1, t.vCOFINS, QStringLiteral("Valor do COFINS"));
    add("W15", "vOutro", 1, t.vOutro, QStringLiteral("Outras Despesas Acessórias"));
    add("W16", "vNF", 1, t.vNF, QStringLiteral("Valor Total do DF-e"));
    add("W16a", "vTotTrib", 0, t.vTotTrib, QStringLiteral("Valor Aproximado Total de Tributos"));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarISSQNtot()
{
    const TISSQNtot& t = NFe.Total.ISSQNtot;
    // One positive value among these five opens the group. The deductions, discounts and ISS
    // withheld are not consulted, so alone they do not make it appear.
    if (!Positivo(t.vServ) && !Positivo(t.vBC) && !Positivo(t.vISS) && !Positivo(t.vPIS) && !Positivo(t.vCOFINS))
        return nullptr;
    No no = CreateElement(QStringLiteral("ISSQNtot"));
    TDoxXmlNode* n = no.get();
    auto add = [this, n](const char* id, const char* tag, const Currency& valor, const QString& d) {
        n->AppendChild(AddNode(T::tcDecimal2, Fixo(id), Fixo(tag), 1, 15, 0, V(valor), d));
    };
    add("W18", "vServ", t.vServ,
        QStringLiteral("Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"));
    add("W19", "vBC", t.vBC, QStringLiteral("Valor da BC do ICMS"));
    add("W20", "vISS", t.vISS, QStringLiteral("Valor do Imposto sobre Serviço"));
    add("W21", "vPIS", t.vPIS, QStringLiteral("Valor do PIS"));
    add("W22", "vCOFINS", t.vCOFINS, QStringLiteral("Valor do COFINS"));
    if (VersaoMinima(310)) {
        // The date of the service is the only mandatory field of the group, and exists from 3.10
        // on together with the deductions and discounts.
        n->AppendChild(AddNode(T::tcData, QStringLiteral("W22a"), QStringLiteral("dCompet"), 10, 10, 1, t.dCompet,
                               QStringLiteral("Data da Prestação do Serviço")));
        add("W22b", "vDeducao", t.vDeducao, QStringLiteral("Valor da Dedução"));
        add("W22c", "vOutro", t.vOutro, QStringLiteral("Valor Outras Deduções"));
        add("W22d", "vDescIncond", t.vDescIncond, QStringLiteral("Valor Desconto Incondicionado"));
        add("W22e", "vDescCond", t.vDescCond, QStringLiteral("Valor Desconto Condicionado"));
        add("W22f", "vISSRet", t.vISSRet, QStringLiteral("Valor Retenção ISS"));
        // RTISSNenhum means no special regime, and then the field is left out.
        if (t.cRegTrib != TRegTribISSQN::RTISSNenhum)
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("W22g"), QStringLiteral("cRegTrib"), 1, 1, 0,
                                   RegTribISSQNToStr(t.cRegTrib),
                                   QStringLiteral("Código do Regime Especial de Tributação")));
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRetTrib()
{
    const TretTrib& t = NFe.Total.retTrib;
    // Any one of the seven amounts is enough. Once the group is open, the fields are optional, so
    // the ones without value need not appear.
    if (!Positivo(t.vRetPIS) && !Positivo(t.vRetCOFINS) && !Positivo(t.vRetCSLL) && !Positivo(t.vBCIRRF)
        && !Positivo(t.vIRRF) && !Positivo(t.vBCRetPrev) && !Positivo(t.vRetPrev))
        return nullptr;
    No no = CreateElement(QStringLiteral("retTrib"));
    TDoxXmlNode* n = no.get();
    auto add = [this, n](const char* id, const char* tag, const Currency& valor, const QString& d) {
        n->AppendChild(AddNode(T::tcDecimal2, Fixo(id), Fixo(tag), 1, 15, 0, V(valor), d));
    };
    add("W24", "vRetPIS", t.vRetPIS, QStringLiteral("Valor Retido do PIS"));
    add("W25", "vRetCOFINS", t.vRetCOFINS, QStringLiteral("Valor Retido do COFINS"));
    add("W26", "vRetCSLL", t.vRetCSLL, QStringLiteral("Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO"));
    add("W27", "vBCIRRF", t.vBCIRRF, QStringLiteral("Base de Cálculo do IRRF"));
    add("W28", "vIRRF", t.vIRRF, QStringLiteral("Valor do Imposto de Renda Retido na Fonte"));
    add("W29", "vBCRetPrev", t.vBCRetPrev, QStringLiteral("Base de Cálculo da Retenção da Previdência Social"));
    add("W30", "vRetPrev", t.vRetPrev, QStringLiteral("Valor da Retenção da Previdência Social"));
    return no;
}

// ---------------------------------------------------------------------------
// Transporte, cobrança e pagamento

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarTransp()
{
    // The freight mode is mandatory, so the transp group exists in every note, even without a
    // carrier. The other parts decide for themselves whether they have something to write.
    const TTransp& t = NFe.Transp;
    No no = CreateElement(QStringLiteral("transp"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X02"), QStringLiteral("modFrete"), 1, 1, 1,
                           ModalidadeFreteToStr(t.modFrete), QStringLiteral("Modalidade do Frete")));
    n->AppendChild(GerarTransporta());
    n->AppendChild(GerarRetTransp());
    n->AppendChild(GerarVeicTransp());
    AnexarTodos(n, GerarReboque());
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X25a"), QStringLiteral("vagao"), 1, 20, 0, t.vagao,
                           QStringLiteral("Identificação do vagão")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X25b"), QStringLiteral("balsa"), 1, 20, 0, t.balsa,
                           QStringLiteral("Identificação da balsa")));
    AnexarTodos(n, GerarVol());
    return no;
}

// Carrier group, opened by any one of its six fields. A carrier known just by name is enough.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarTransporta()
{
    const TTransporta& t = NFe.Transp.Transporta;
    if (t.CNPJCPF.trimmed().isEmpty() && t.xNome.trimmed().isEmpty() && t.IE.trimmed().isEmpty()
        && t.xEnder.trimmed().isEmpty() && t.xMun.trimmed().isEmpty() && t.UF.trimmed().isEmpty())
        return nullptr;
    No no = CreateElement(QStringLiteral("transporta"));
    TDoxXmlNode* n = no.get();
    // The document is written only when filled, since the group may have been opened by the name
    // or the address alone.
    if (!t.CNPJCPF.trimmed().isEmpty())
        n->AppendChild(AddNodeCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), t.CNPJCPF, true, true));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X06"), QStringLiteral("xNome"), 1, 60, 0, t.xNome, dNome));
    const QString ie = t.IE.trimmed();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0, IEParaEscrita(ie), dIE));
    // The check uses the UF of the carrier itself, which may differ from the issuer's. An empty
    // registration or "ISENTO" is not checked.
    if (ie != kIsento && Opcoes().ValidarInscricaoEstadual && !ie.isEmpty() && !IEValida(ie, t.UF.trimmed()))
        AdicionarAlerta(QStringLiteral("X07"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X08"), QStringLiteral("xEnder"), 1, 60, 0, t.xEnder,
                           QStringLiteral("Endereço Completo")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X09"), QStringLiteral("xMun"), 1, 60, 0, t.xMun, dXMun));
    const QString uf = t.UF.trimmed();
    // The trimmed UF is used for both writing and checking, so spaces around it do not cause an
    // alert.
    if (!uf.isEmpty()) {
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X10"), QStringLiteral("UF"), 1, 2, 0, uf, dUF));
        if (!UFValida(uf)) AdicionarAlerta(QStringLiteral("X10"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarRetTransp()
{
    const TretTransp& r = NFe.Transp.retTransp;
    // Unlike the withholding totals, all the fields here are mandatory once the group opens. If
    // only the CFOP is filled, the values are written with zero.
    if (!Positivo(r.vServ) && !Positivo(r.vBCRet) && !Positivo(r.pICMSRet) && !Positivo(r.vICMSRet)
        && r.CFOP.trimmed().isEmpty() && r.cMunFG <= 0)
        return nullptr;
    No no = CreateElement(QStringLiteral("retTransp"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(
        T::tcDecimal2, QStringLiteral("X12"), QStringLiteral("vServ"), 1, 15, 1, V(r.vServ),
        QStringLiteral("Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("X13"), QStringLiteral("vBCRet"), 1, 15, 1, V(r.vBCRet),
                           QStringLiteral("BC da Retenção do ICMS")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("X14"), QStringLiteral("pICMSRet"), 1, 5, 1, V(r.pICMSRet),
                           QStringLiteral("Alíquota da Retenção")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("X15"), QStringLiteral("vICMSRet"), 1, 15, 1, V(r.vICMSRet),
                           QStringLiteral("Valor do ICMS Retido")));
    n->AppendChild(AddNode(T::tcDigitos, QStringLiteral("X16"), QStringLiteral("CFOP"), 4, 4, 1,
                           SomenteDigitos(r.CFOP), QStringLiteral("CFOP")));
    const QString dFG = QStringLiteral("Código do Município FG");
    // The code is an integer in the model and goes out as text of exactly 7 characters. The check
    // below still uses the number.
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X17"), QStringLiteral("cMunFG"), 7, 7, 1,
                           QString::number(r.cMunFG), dFG));
    if (!CodigoMunicipioValido(r.cMunFG))
        AdicionarAlerta(QStringLiteral("X17"), QStringLiteral("cMunFG"), ERR_MSG_INVALIDO, dFG);
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarVeicTransp()
{
    const TveicTransp& v = NFe.Transp.veicTransp;
    // Any of the three fields opens the group, and then the plate is mandatory. The UF is optional
    // and checked only when filled.
    if (v.placa.trimmed().isEmpty() && v.UF.trimmed().isEmpty() && v.RNTC.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("veicTransp"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X19"), QStringLiteral("placa"), 6, 7, 1, v.placa,
                            QStringLiteral("Placa do Veículo")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X20"), QStringLiteral("UF"), 2, 2, 0, v.UF, dUF));
    if (!v.UF.trimmed().isEmpty() && !UFValida(v.UF.trimmed()))
        AdicionarAlerta(QStringLiteral("X20"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X21"), QStringLiteral("RNTC"), 1, 20, 0, v.RNTC,
                            QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)")));
    return no;
}

TListaElementos TNFeXmlWriter::GerarReboque()
{
    TListaElementos lista;
    const TReboqueCollection& reboques = NFe.Transp.Reboque;
    // The alert comes before the loop, which still writes all the trailers, including those above
    // 5.
    if (reboques.Count() > 5)
        AdicionarAlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), QStringLiteral("Reboque"), 5);
    for (const TReboqueCollectionItem& r : reboques) {
        No no = CreateElement(QStringLiteral("reboque"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X23"), QStringLiteral("placa"), 6, 7, 1, r.placa,
                                QStringLiteral("Placa do Veículo")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X24"), QStringLiteral("UF"), 2, 2, 0, r.UF, dUF));
        // Same treatment as the UF of the towing vehicle: optional, but checked when present.
        if (!r.UF.trimmed().isEmpty() && !UFValida(r.UF.trimmed()))
            AdicionarAlerta(QStringLiteral("X24"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X25"), QStringLiteral("RNTC"), 1, 20, 0, r.RNTC,
                                QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)")));
        lista.push_back(std::move(no));
    }
    return lista;
}

// One element per volume entry. The quantity is mandatory and the rest optional. There is no limit
// check for this group.
TListaElementos TNFeXmlWriter::GerarVol()
{
    TListaElementos lista;
    for (const TVolCollectionItem& vol : NFe.Transp.Vol) {
        No no = CreateElement(QStringLiteral("vol"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("X27"), QStringLiteral("qVol"), 1, 15, 1, vol.qVol,
                               QStringLiteral("Quantidade de volumes transportados")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X28"), QStringLiteral("esp"), 1, 60, 0, vol.esp,
                               QStringLiteral("Espécie dos volumes transportados")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X29"), QStringLiteral("marca"), 1, 60, 0, vol.marca,
                               QStringLiteral("Marca dos volumes transportados")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("X30"), QStringLiteral("nVol"), 1, 60, 0, vol.nVol,
                               QStringLiteral("Numeração dos volumes transportados")));
        // Weights have 3 decimals, so they go down to the gram: 0.5 kg is written as 0.500.
        n->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("X31"), QStringLiteral("pesoL"), 1, 15, 0, V(vol.pesoL),
                               QStringLiteral("Peso Líquido (em kg)")));
        n->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("X32"), QStringLiteral("pesoB"), 1, 15, 0, V(vol.pesoB),
                               QStringLiteral("Peso Bruto (em kg)")));
        // The seals belong to the volume and come last inside it.
        AnexarTodos(n, GerarLacres(vol));
        lista.push_back(std::move(no));
    }
    return lista;
}

// Each seal has its own lacres element around the number, instead of one element holding the whole
// list.
TListaElementos TNFeXmlWriter::GerarLacres(const TVolCollectionItem& vol)
{
    TListaElementos lista;
    for (const TLacresCollectionItem& lacre : vol.Lacres) {
        No no = CreateElement(QStringLiteral("lacres"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("X34"), QStringLiteral("nLacre"), 1, 60, 1, lacre.nLacre,
                                QStringLiteral("Número dos Lacres")));
        lista.push_back(std::move(no));
    }
    return lista;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarCobr()
{
    const TCobr& c = NFe.Cobr;
    const TFat& f = c.Fat;
    // The same test opens GerarFat. If one changes, the other has to follow, otherwise cobr could
    // come out empty or the invoice data be lost.
    const bool temFat = !f.nFat.trimmed().isEmpty() || Positivo(f.vOrig) || Positivo(f.vDesc) || Positivo(f.vLiq);
    // Instalments alone are enough for the group. In that case GerarFat returns null and only the
    // dup elements are written.
    if (!temFat && c.Dup.Count() == 0) return nullptr;
    No no = CreateElement(QStringLiteral("cobr"));
    no->AppendChild(GerarFat());
    AnexarTodos(no.get(), GerarDup());
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarFat()
{
    const TFat& f = NFe.Cobr.Fat;
    if (f.nFat.trimmed().isEmpty() && !Positivo(f.vOrig) && !Positivo(f.vDesc) && !Positivo(f.vLiq)) return nullptr;
    // The four fields of the invoice become mandatory only with the option on and from 4.00 on.
    // Then a discount of zero is written too, instead of being left out.
    const int oc = Opcoes().CamposFatObrigatorios && VersaoMinima(400) ? 1 : 0;
    No no = CreateElement(QStringLiteral("fat"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Y03"), QStringLiteral("nFat"), 1, 60, oc, f.nFat,
                            QStringLiteral("Número da fatura")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("Y04"), QStringLiteral("vOrig"), 1, 15, oc, V(f.vOrig),
                            QStringLiteral("Valor Original da Fatura")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("Y05"), QStringLiteral("vDesc"), 1, 15, oc, V(f.vDesc),
                            QStringLiteral("Valor do desconto")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("Y06"), QStringLiteral("vLiq"), 1, 15, oc, V(f.vLiq),
                            QStringLiteral("Valor Líquido da Fatura")));
    return no;
}

TListaElementos TNFeXmlWriter::GerarDup()
{
    TListaElementos lista;
    // From 4.00 on, the number and the due date of each instalment are mandatory; before that,
    // only the value is.
    const int oc = VersaoMinima(400) ? 1 : 0;
    const TDupCollection& dups = NFe.Cobr.Dup;
    for (const TDupCollectionItem& d : dups) {
        No no = CreateElement(QStringLiteral("dup"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Y08"), QStringLiteral("nDup"), 1, 60, oc, d.nDup,
                                QStringLiteral("Número da duplicata")));
        no->AppendChild(AddNode(T::tcData, QStringLiteral("Y09"), QStringLiteral("dVenc"), 10, 10, oc, d.dVenc,
                                QStringLiteral("Data de vencimento")));
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("Y10"), QStringLiteral("vDup"), 1, 15, 1, V(d.vDup),
                                QStringLiteral("Valor da duplicata")));
        lista.push_back(std::move(no));
    }
    if (dups.Count() > 120)
        AdicionarAlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), QStringLiteral("Numero do item"), 120);
    return lista;
}

// Writes the payments in two shapes. From 4.00 on there is a single pag with one detPag per
// payment and the change at the end; before that, each payment is its own pag. With three payments
// the list returned has one element in the first case and three in the second.
TListaElementos TNFeXmlWriter::GerarPag()
{
    TListaElementos lista;
    const TpagCollection& pags = NFe.pag;
    const bool v400 = VersaoMinima(400);
    No grupo;
    // Created before the loop and regardless of the number of payments, so from 4.00 on the pag
    // group exists even when the collection is empty.
    if (v400) grupo = CreateElement(QStringLiteral("pag"));

    for (const TpagCollectionItem& p : pags) {
        No no = CreateElement(v400 ? QStringLiteral("detPag") : QStringLiteral("pag"));
        TDoxXmlNode* n = no.get();
        auto add = [n](No x) { n->AppendChild(std::move(x)); };
        // Here the indicator belongs to the payment; in the older layouts it is written in ide.
        if (v400)
            add(AddNode(T::tcTexto, QStringLiteral("YA01b"), QStringLiteral("indPag"), 1, 1, 0,
                        IndicadorPagamentoToStr(p.indPag), QStringLiteral("Indicador da forma de pagamento")));
        add(AddNode(T::tcTexto, QStringLiteral("YA02"), QStringLiteral("tPag"), 2, 2, 1, tPagToStr(p.tPag),
                    QStringLiteral("Forma de Pagamento")));
        add(AddNode(T::tcTexto, QStringLiteral("YA02a"), QStringLiteral("xPag"), 2, 60, 0, p.xPag,
                    QStringLiteral("Descrição da forma de Pagamento")));
        add(AddNode(T::tcDecimal2, QStringLiteral("YA03"), QStringLiteral("vPag"), 1, 15, 1, V(p.vPag),
                    QStringLiteral("Valor do Pagamento")));
        add(AddNode(T::tcData, QStringLiteral("YA03a"), QStringLiteral("dPag"), 10, 10, 0, p.dPag,
                    QStringLiteral("Data de pagamento do Documento de Arrecadação")));
        // The CNPJ and the UF of the establishment go as a pair: filling one makes both mandatory.
        if (!p.CNPJPag.trimmed().isEmpty() || !p.UFPag.trimmed().isEmpty()) {
            add(AddNode(T::tcTexto, QStringLiteral("YA03c"), QStringLiteral("CNPJPag"), 14, 14, 1, p.CNPJPag,
                        QStringLiteral("CNPJ Transacional do Pagamento")));
            add(AddNode(T::tcTexto, QStringLiteral("YA03d"), QStringLiteral("UFPag"), 2, 2, 1, p.UFPag,
                        QStringLiteral("UF do CNPJ do estabelecimento onde o pagamento foi "
                                       "processado/transacionado/recebido")));
        }
        // The type of integration decides the card group. With tiNaoInformado, the brand, the
        // authorisation and the other card data are not written, even if filled.
        if (p.tpIntegra != TtpIntegra::tiNaoInformado) {
            // The node already belongs to n; card is just a pointer for filling it in.
            TDoxXmlNode* card = n->AddChild(QStringLiteral("card"));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA04a"), QStringLiteral("tpIntegra"), 1, 1, 1,
                                      tpIntegraToStr(p.tpIntegra), QStringLiteral("Tipo de Integração para pagamento")));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA05"), QStringLiteral("CNPJ"), 14, 14, 0, p.CNPJ,
                                      DSC_CNPJ));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA06"), QStringLiteral("tBand"), 2, 2, 0,
                                      tBandToStr(p.tBand), QStringLiteral("Bandeira da Operadora de Cartão")));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA07"), QStringLiteral("cAut"), 1, 128, 0, p.cAut,
                                      QStringLiteral("Número da Autorização")));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA07a"), QStringLiteral("CNPJReceb"), 14, 14, 0,
                                      p.CNPJReceb, QStringLiteral("CNPJ do beneficiário do pagamento")));
            card->AppendChild(AddNode(T::tcTexto, QStringLiteral("YA07b"), QStringLiteral("idTermPag"), 0, 40, 0,
                                      p.idTermPag, QStringLiteral("Identificador do terminal de pagamento")));
        }
        // The finished payment is moved either into the single group or into the list, and must
        // not be used after this.
        if (v400)
            grupo->AppendChild(std::move(no));
        else
            lista.push_back(std::move(no));
    }
    if (v400) {
        // The change refers to the payments as a whole, so it is kept in the collection and not in
        // an item, and comes after the last detPag.
        grupo->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("YA09"), QStringLiteral("vTroco"), 1, 15, 0,
                                   V(pags.vTroco), QStringLiteral("Valor do Pagamento")));
        lista.push_back(std::move(grupo));
    }
    // Counts the payments and not the elements returned, so the limit of 100 works for both
    // shapes.
    if (pags.Count() > 100) AdicionarAlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), {}, 100);
    return lista;
}

// ---------------------------------------------------------------------------
// Grupos do fim do documento

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarInfIntermed()
{
    const TinfIntermed& i = NFe.infIntermed;
    // The group belongs to 4.00 and later. Either field opens it, and from then on both are
    // mandatory.
    if (!VersaoMinima(400) || (i.idCadIntTran.trimmed().isEmpty() && i.CNPJ.trimmed().isEmpty())) return nullptr;
    No no = CreateElement(QStringLiteral("infIntermed"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("YB02"), QStringLiteral("CNPJ"), 14, 14, 1, i.CNPJ,
                            QStringLiteral("CNPJ do Intermediador da Transação")));
    no->AppendChild(AddNode(
        T::tcTexto, QStringLiteral("YB03"), QStringLiteral("idCadIntTran"), 2, 60, 1, i.idCadIntTran,
        QStringLiteral("Nome do usuário ou identificação do perfil do vendedor no site do intermediador")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarInfAdic()
{
    const TInfAdic& a = NFe.InfAdic;
    // Any of the two texts or three lists opens the group. Each part is then written only if it
    // has content.
    if (a.infAdFisco.trimmed().isEmpty() && a.infCpl.trimmed().isEmpty() && a.obsCont.Count() == 0
        && a.obsFisco.Count() == 0 && a.procRef.Count() == 0)
        return nullptr;
    No no = CreateElement(QStringLiteral("infAdic"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Z02"), QStringLiteral("infAdFisco"), 1, 2000, 0, a.infAdFisco,
                            QStringLiteral("Informações adicionais de interesse do Fisco")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Z03"), QStringLiteral("infCpl"), 1, 5000, 0, a.infCpl,
                            QStringLiteral("Informações complementares de interesse do Contribuinte")));
    AnexarTodos(no.get(), GerarObsCont());
    AnexarTodos(no.get(), GerarObsFisco());
    AnexarTodos(no.get(), GerarProcRef());
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarObs(const QString& grupo, const QString& xCampo,
                                                     const QString& xTexto, const QString& idCampo,
                                                     const QString& idTexto)
{
    // Common body of obsCont and obsFisco, which differ only in the group's name and in the field
    // ids used in alerts.
    No no = CreateElement(grupo);
    const QString dCampo = QStringLiteral("Identificação do Campo");
    // o atributo sai como a conferência o lê: filtrado e aparado
    const QString campo = FiltrarTextoCampo(idCampo, QStringLiteral("xCampo"), xCampo, dCampo);
    no->SetAttribute(QStringLiteral("xCampo"), campo);
    // Attributes do not go through AddNode, so the size and emptiness checks are done by hand.
    // They look at the filtered value, the same one written, and not at the original: a name of
    // spaces alone counts as empty.
    if (campo.size() > 20) AdicionarAlerta(idCampo, QStringLiteral("xCampo"), ERR_MSG_MAIOR, dCampo);
    if (campo.isEmpty()) AdicionarAlerta(idCampo, QStringLiteral("xCampo"), ERR_MSG_VAZIO, dCampo);
    no->AppendChild(AddNode(T::tcTexto, idTexto, QStringLiteral("xTexto"), 1, 60, 1, xTexto,
                            QStringLiteral("Conteúdo do Campo")));
    return no;
}

TListaElementos TNFeXmlWriter::GerarObsCont()
{
    TListaElementos lista;
    const TobsContCollection& obs = NFe.InfAdic.obsCont;
    // Above 10 notes there is an alert, and all of them are still written. The tax authority's
    // notes follow the same rule with their own limit check.
    if (obs.Count() > 10)
        AdicionarAlertaOcorrencias(QStringLiteral("Z04"), QStringLiteral("obsCont"),
                                   QStringLiteral("Observações de interesse do Contribuite"), 10);
    for (const TobsContCollectionItem& o : obs)
        lista.push_back(GerarObs(QStringLiteral("obsCont"), o.xCampo, o.xTexto, QStringLiteral("ZO5"),
                                 QStringLiteral("Z06")));
    return lista;
}

TListaElementos TNFeXmlWriter::GerarObsFisco()
{
    TListaElementos lista;
    const TobsFiscoCollection& obs = NFe.InfAdic.obsFisco;
    if (obs.Count() > 10)
        AdicionarAlertaOcorrencias(QStringLiteral("Z07"), QStringLiteral("obsFisco"),
                                   QStringLiteral("Observações de interesse do Fisco"), 10);
    // The same generator as for the taxpayer's notes; the alerts tell the two apart by the ids
    // passed here.
    for (const TobsFiscoCollectionItem& o : obs)
        lista.push_back(GerarObs(QStringLiteral("obsFisco"), o.xCampo, o.xTexto, QStringLiteral("ZO8"),
                                 QStringLiteral("Z09")));
    return lista;
}

TListaElementos TNFeXmlWriter::GerarProcRef()
{
    TListaElementos lista;
    const TprocRefCollection& procs = NFe.InfAdic.procRef;
    for (const TprocRefCollectionItem& p : procs) {
        No no = CreateElement(QStringLiteral("procRef"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Z11"), QStringLiteral("nProc"), 1, 60, 1, p.nProc,
                                QStringLiteral("Identificador do processo ou ato concessório")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Z12"), QStringLiteral("indProc"), 1, 1, 1,
                                indProcToStr(p.indProc), QStringLiteral("Indicador da origem do processo")));
        // The type of act is optional; taNenhum means that none was informed and leaves the
        // element out.
        if (p.tpAto != TtpAto::taNenhum)
            no->AppendChild(AddNode(T::tcTexto, QStringLiteral("Z13"), QStringLiteral("tpAto"), 2, 2, 0,
                                    tpAtoToStr(p.tpAto), QStringLiteral("Tipo do Ato Concessório")));
        lista.push_back(std::move(no));
    }
    // More than 100 processes raises one alert after the loop, with nothing cut.
    if (procs.Count() > 100)
        AdicionarAlertaOcorrencias(QStringLiteral("Z10"), QStringLiteral("procRef"),
                                   QStringLiteral("Observações de interesse do Fisco"), 100);
    return lista;
}

// Export data in two generations of the layout, each with its own fields in the model. Data filled
// only in the fields of the other generation is not used: in 4.00, a place given in xLocEmbarq
// does not open the group.
std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarExporta()
{
    const TExporta& e = NFe.exporta;
    const QString dUFEmb = QStringLiteral("Sigla da UF onde ocorrerá o embarque dos produtos");
    const QString dLocal = QStringLiteral("Local onde ocorrerá o embarque dos produtos");
    if (Versao310OuSuperior) {
        // The place of dispatch is not part of the test, so alone it does not open the group. When
        // the group opens, the state and the place of exit are both mandatory.
        if (e.xLocExporta.trimmed().isEmpty() && e.UFSaidaPais.trimmed().isEmpty()) return nullptr;
        No no = CreateElement(QStringLiteral("exporta"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZA02"), QStringLiteral("UFSaidaPais"), 2, 2, 1,
                                e.UFSaidaPais, dUFEmb));
        if (!UFValida(e.UFSaidaPais.trimmed()))
            AdicionarAlerta(QStringLiteral("ZA02"), QStringLiteral("UFSaidaPais"), ERR_MSG_INVALIDO, dUFEmb);
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZA03"), QStringLiteral("xLocExporta"), 1, 60, 1,
                                e.xLocExporta, dLocal));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZA04"), QStringLiteral("xLocDespacho"), 1, 60, 0,
                                e.xLocDespacho, QStringLiteral("Local de Despacho")));
        return no;
    }
    // Layouts before 3.10 reach this point and use the shipment fields, which have no place of
    // dispatch.
    if (e.xLocEmbarq.trimmed().isEmpty() && e.UFEmbarq.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("exporta"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZA02"), QStringLiteral("UFEmbarq"), 2, 2, 1, e.UFEmbarq, dUFEmb));
    if (!UFValida(e.UFEmbarq.trimmed()))
        AdicionarAlerta(QStringLiteral("ZA02"), QStringLiteral("UFEmbarq"), ERR_MSG_INVALIDO, dUFEmb);
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZA03"), QStringLiteral("xLocEmbarq"), 1, 60, 1, e.xLocEmbarq,
                            dLocal));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarCompra()
{
    const TCompra& c = NFe.compra;
    // Any of the three opens the group, and all are optional inside it, so only what was filled
    // needs to appear.
    if (c.xNEmp.trimmed().isEmpty() && c.xPed.trimmed().isEmpty() && c.xCont.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("compra"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZB02"), QStringLiteral("xNEmp"), 1, 22, 0, c.xNEmp,
                            QStringLiteral("Nota de Empenho")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZB03"), QStringLiteral("xPed"), 1, 60, 0, c.xPed,
                            QStringLiteral("Pedido")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZB04"), QStringLiteral("xCont"), 1, 60, 0, c.xCont,
                            QStringLiteral("Contrato")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarCana()
{
    const Tcana& c = NFe.cana;
    // The harvest, the reference month, the daily supplies or the deductions open the group. The
    // totals are not consulted, so alone they do not.
    if (c.safra.trimmed().isEmpty() && c.ref.trimmed().isEmpty() && c.fordia.Count() == 0 && c.deduc.Count() == 0)
        return nullptr;
    No no = CreateElement(QStringLiteral("cana"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZC02"), QStringLiteral("safra"), 4, 9, 0, c.safra,
                           QStringLiteral("Identificação da safra")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZC03"), QStringLiteral("ref"), 4, 9, 0, c.ref,
                           QStringLiteral("Mês e ano de referência")));
    AnexarTodos(n, GerarForDia());
    // Quantities have 10 decimals and the values below have 2. Totals come from the model as they
    // are and are not compared with the daily list above or with the deductions.
    n->AppendChild(AddNode(T::tcDecimal10, QStringLiteral("ZC07"), QStringLiteral("qTotMes"), 1, 21, 1, c.qTotMes,
                           QStringLiteral("Quantidade Total do Mês")));
    n->AppendChild(AddNode(T::tcDecimal10, QStringLiteral("ZC08"), QStringLiteral("qTotAnt"), 1, 21, 1, c.qTotAnt,
                           QStringLiteral("Quantidade Total Anterior")));
    n->AppendChild(AddNode(T::tcDecimal10, QStringLiteral("ZC09"), QStringLiteral("qTotGer"), 1, 21, 1, c.qTotGer,
                           QStringLiteral("Quantidade Total Geral")));
    AnexarTodos(n, GerarDeduc());
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("ZC13"), QStringLiteral("vFor"), 1, 15, 1, V(c.vFor),
                           QStringLiteral("Valor dos Fornecimentos")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("ZC14"), QStringLiteral("vTotDed"), 1, 15, 1, V(c.vTotDed),
                           QStringLiteral("Valor Total da Dedução")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("ZC15"), QStringLiteral("vLiqFor"), 1, 15, 1, V(c.vLiqFor),
                           QStringLiteral("Valor Líquido dos Fornecimentos")));
    return no;
}

TListaElementos TNFeXmlWriter::GerarForDia()
{
    TListaElementos lista;
    const TForDiaCollection& dias = NFe.cana.fordia;
    // The limit of 31 follows from there being one entry per day of the month. The excess is
    // reported but still written.
    if (dias.Count() > 31)
        AdicionarAlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"),
                                   QStringLiteral("Grupo de Fornecimento diário de cana"), 31);
    for (const TForDiaCollectionItem& d : dias) {
        No no = CreateElement(QStringLiteral("forDia"));
        // The day is an attribute of the element and not a child, so it bypasses AddNode and is
        // written as it is in the model.
        no->SetAttribute(QStringLiteral("dia"), QString::number(d.dia));
        no->AppendChild(AddNode(T::tcDecimal10, QStringLiteral("ZC06"), QStringLiteral("qtde"), 11, 21, 1, V(d.qtde),
                                QStringLiteral("Quantidade")));
        lista.push_back(std::move(no));
    }
    return lista;
}

TListaElementos TNFeXmlWriter::GerarDeduc()
{
    TListaElementos lista;
    const TDeducCollection& deducoes = NFe.cana.deduc;
    // With 11 deductions, for example, one alert is added and the 11 are written. Their sum is not
    // checked against vTotDed.
    if (deducoes.Count() > 10)
        AdicionarAlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"),
                                   QStringLiteral("Grupo de Deduções – Taxas e Contribuições"), 10);
    for (const TDeducCollectionItem& d : deducoes) {
        No no = CreateElement(QStringLiteral("deduc"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("ZC11"), QStringLiteral("xDed"), 1, 60, 1, d.xDed,
                                QStringLiteral("Descrição da Dedução")));
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("ZC12"), QStringLiteral("vDed"), 1, 15, 1, V(d.vDed),
                                QStringLiteral("Valor da Dedução")));
        lista.push_back(std::move(no));
    }
    return lista;
}
