/*
 * Turns the manifest model into an XML tree and then into text. GerarXml drives the run: it picks
 * the layout, derives the access key, copies the Id, check digit and numeric code back into the
 * model, and then hangs the group elements under MDFe. The group methods read that updated model
 * and the layout held in VersaoDF, so both must be settled before any of them runs. Bad values and
 * overlong lists become entries in ListaDeAlertas while the element is still written. XmlGerado
 * serialises whatever tree the last run left in Document().
 */
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"
#include "fiscal/mdfe/DoxMDFe.XmlWriterApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

#include <QTimeZone>
#include <cmath>

namespace mdfe {

using namespace escrita;

namespace {

// Ends in a space because AlertaOcorrencias appends the limit directly: a limit of 50 gives "... -
// Máximo 50".
const QString kMsgOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
const QString dUF = QStringLiteral("Sigla da UF");

QString VersaoComPonto(double versao)
{
    // QString::number ignores the system locale, so the separator is a point even on a Portuguese
    // system: 3 becomes "3.00", never "3,00".
    return QString::number(versao, 'f', 2);
}

bool DataHoraPreenchida(const QDateTime& dh)
{
    // The whole of 30 December 1899 counts as null, whatever the time, so a null date stored as a
    // valid QDateTime is also treated as absent.
    return dh.isValid() && dh.date() != QDate(1899, 12, 30);
}

} // namespace

// ---------------------------------------------------------------------------
// Construção e apoio

TMDFeXmlWriter::TMDFeXmlWriter(TMDFe& mdfe)
    : MDFe(mdfe)
{
    // Done here and not left to the base constructor, because a virtual call made during base
    // construction would not reach this class's CreateOptions.
    Opcoes(); // cria as opções com os padrões do MDF-e
}

TMDFeXmlWriter::~TMDFeXmlWriter() = default;

// Opcoes() casts the stored object to TMDFeXmlWriterOptions without checking, so an override in a
// subclass must return that type or one derived from it.
std::unique_ptr<TDoxXmlWriterOptions> TMDFeXmlWriter::CreateOptions()
{
    return std::make_unique<TMDFeXmlWriterOptions>();
}

TMDFeXmlWriterOptions& TMDFeXmlWriter::Opcoes()
{
    return static_cast<TMDFeXmlWriterOptions&>(TDoxXmlWriter::Opcoes());
}

bool TMDFeXmlWriter::Versao300OuMais() const
{
    // Compares whole hundredths so that binary rounding cannot push 3.00 below the limit: a stored
    // 2.9999999 times 100 rounds to 300 and passes, while 1.00 gives 100 and fails. It looks at
    // the number in the model, not at VersaoDF.
    return std::lround(MDFe.infMDFe.versao * 100.0) >= 300;
}

QString TMDFeXmlWriter::DataHoraComFuso(const QDateTime& dataHora) const
{
    // Sem data: o dia zero, como o leiaute escreve um valor nulo.
    const TTimeZoneConf& tz = const_cast<TMDFeXmlWriter*>(this)->Opcoes().TimeZoneConf;
    // A filled date is converted by the shared helper using the issuer's state code. The rest of
    // the method only serves a null date.
    if (DataHoraPreenchidaDFe(dataHora)) return DataHoraComFusoUF(dataHora, MDFe.ide.cUF, tz);
    const QDateTime dh(QDate(1899, 12, 30), QTime(0, 0));
    const QString texto = dh.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + dh.time().toString(QStringLiteral("hh:mm:ss"));
    // A manual offset wins over the state's, but only if it has text. With "-03:00" the null date
    // becomes "1899-12-30T00:00:00-03:00": 19 characters plus 6, the 25 the layout 3.00 fields
    // expect.
    if (tz.ModoDeteccao == TTimeZoneModoDeteccao::tzManual && !tz.TimeZoneStr.trimmed().isEmpty())
        return texto + tz.TimeZoneStr.trimmed();
    // With no usable manual offset, the one the state had at that local time is used.
    return texto + DeslocamentoUTCdaUFNaHoraLocal(CodigoIBGEParaUF(MDFe.ide.cUF), dh);
}

void TMDFeXmlWriter::AlertaOcorrencias(const QString& id, const QString& tag, int limite)
{
    // Only records the problem: callers have already written all the items, including those above
    // the limit.
    AdicionarAlerta(id, tag, kMsgOcorrencias + QString::number(limite));
}

void TMDFeXmlWriter::ConferirChave(const QString& chave, const QString& tag, const QString& descricao)
{
    // An empty key raises no alert here; only a key that is present and fails validation does.
    if (!chave.isEmpty() && !ChaveAcessoValida(chave))
        AdicionarAlerta(QStringLiteral("#049"), tag, ERR_MSG_INVALIDO, descricao);
}

QString TMDFeXmlWriter::XmlGerado() const
{
    // Document() is not const, hence the cast; the tree itself is not changed, only its save
    // options, and those just for this call.
    TDoxXmlDocument& doc = const_cast<TMDFeXmlWriter*>(this)->Document();
    const int opcoes = doc.SaveOptions;
    doc.SaveOptions = DoxXmlSave::AsXml;
    QString texto = doc.SaveToXml();
    // Puts back the caller's save options, so asking for the text does not alter how the document
    // is saved later.
    doc.SaveOptions = opcoes;
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

// ---------------------------------------------------------------------------
// Quadro do documento

bool TMDFeXmlWriter::GerarXml()
{
    // Clears the alerts of the previous run, so the list describes only the document being built
    // now.
    ListaDeAlertas.clear();
    bool ok = false;
    // Must precede all the groups: Leiaute300() reads this field to decide which elements exist
    // and how dates are written.
    VersaoDF = DblToVersaoMDFe(ok, MDFe.infMDFe.versao);

    // Chave de acesso: o ano e o mês do instante da emissão no fuso do estado
    // (o mesmo de dhEmi).
    TIde& ide = MDFe.ide;
    // The zone can change the month in the key: 02:30 UTC on 1 February is 23:30 on 31 January at
    // -03:00, so the key must carry January, like the dhEmi text.
    const QDateTime emissao = DataHoraNoFusoUF(ide.dhEmi, ide.cUF, Opcoes().TimeZoneConf);
    ChaveAcesso = MontarChaveAcesso(ide.cUF, emissao, MDFe.Emit.CNPJCPF, ide.serie, ide.nMDF,
        TipoEmissaoToStr(ide.tpEmis).toInt(), ide.cMDF, ide.mod.toInt());
    MDFe.infMDFe.Id = QStringLiteral("MDFe") + ChaveAcesso;
    // The digit and the code are read back from the finished key, not kept from the input, so that
    // ide agrees with the Id. This has to happen before GerarInfMDFe writes them.
    ide.cDV = ExtrairDigitoChave(ChaveAcesso);
    ide.cMDF = ExtrairCodigoChave(ChaveAcesso);

    Document().Clear();
    No mdfe = CreateElement(QStringLiteral("MDFe"), NAME_SPACE_MDFE);
    TDoxXmlNode* noMDFe = nullptr;
    // The protocol number alone decides whether the manifest is wrapped in mdfeProc; the other
    // protocol fields are not consulted.
    const bool comProtocolo = !MDFe.procMDFe.nProt.isEmpty();
    if (comProtocolo) {
        No proc = CreateElement(QStringLiteral("mdfeProc"), NAME_SPACE_MDFE);
        proc->SetAttribute(QStringLiteral("versao"), VersaoComPonto(MDFe.infMDFe.versao));
        TDoxXmlNode* raiz = Document().SetRoot(std::move(proc));
        // The element is moved into the tree in both branches, so from here on it is reached only
        // through noMDFe, a pointer the document owns.
        noMDFe = raiz->AppendChild(std::move(mdfe));
    } else {
        noMDFe = Document().SetRoot(std::move(mdfe));
    }

    noMDFe->AppendChild(GerarInfMDFe());
    // This group is nullptr when there is no QR code text, and it is handed over unchecked, so the
    // call relies on AppendChild ignoring null.
    noMDFe->AppendChild(GerarInfMDFeSupl());

    const TSignature& sig = MDFe.signature;
    bool assinatura = false;
    // The two conditional modes are not opposites. With only DigestValue filled, neither "all
    // three filled" nor "all three empty" holds, so both leave the signature out.
    switch (Opcoes().ModoAssinatura) {
    case TModoAssinaturaXml::maSempre: assinatura = true; break;
    case TModoAssinaturaXml::maNunca: assinatura = false; break;
    case TModoAssinaturaXml::maSomenteAssinado:
        assinatura = !sig.DigestValue.isEmpty() && !sig.SignatureValue.isEmpty() && !sig.X509Certificate.isEmpty();
        break;
    case TModoAssinaturaXml::maSomenteNaoAssinado:
        assinatura = sig.DigestValue.isEmpty() && sig.SignatureValue.isEmpty() && sig.X509Certificate.isEmpty();
        break;
    }
    if (assinatura) {
        // The URI must equal "#" plus the Id attribute of infMDFe, since that is how the signature
        // points at the element it covers. It is set before GerarSignature reads it.
        MDFe.signature.URI = QStringLiteral("#MDFe") + ChaveAcesso;
        noMDFe->AppendChild(GerarSignature(MDFe.signature));
    }

    // protMDFe goes under the root, as a sibling after MDFe, and not inside the manifest.
    if (comProtocolo) Document().Root()->AppendChild(GerarProtMDFe());
    return false;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfMDFe()
{
    No inf = CreateElement(QStringLiteral("infMDFe"));
    inf->SetAttribute(QStringLiteral("Id"), MDFe.infMDFe.Id);
    inf->SetAttribute(QStringLiteral("versao"), VersaoComPonto(MDFe.infMDFe.versao));

    inf->AppendChild(GerarIde());
    inf->AppendChild(GerarEmit());
    inf->AppendChild(GerarInfModal());
    inf->AppendChild(GerarInfDoc());
    // Under layout 1.00 the insurance, main product and, further down, technical contact groups
    // are dropped even if the model has them filled.
    if (Leiaute300()) {
        AnexarTodos(inf.get(), GerarSeg());
        if (!MDFe.prodPred.xProd.isEmpty()) inf->AppendChild(GerarProdPred());
    }
    inf->AppendChild(GerarTot());
    AnexarTodos(inf.get(), GerarLacres());
    AnexarTodos(inf.get(), GerarAutXML());
    inf->AppendChild(GerarInfAdic());
    if (Leiaute300() && !MDFe.infRespTec.CNPJ.isEmpty()) inf->AppendChild(GerarInfRespTec());
    return inf;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfMDFeSupl()
{
    if (MDFe.infMDFeSupl.qrCodMDFe.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infMDFeSupl"));
    // CDATA lets characters such as & stay as they are in the text instead of being escaped.
    no->AppendChild(AddNodeCDATA(QStringLiteral("#318"), QStringLiteral("qrCodMDFe"), 50, 1000, 1,
        MDFe.infMDFeSupl.qrCodMDFe, QStringLiteral("Texto do QR-Code para consulta")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarProtMDFe()
{
    const TProcDFe& p = MDFe.procMDFe;
    No prot = CreateElement(QStringLiteral("protMDFe"));
    prot->SetAttribute(QStringLiteral("versao"), VersaoComPonto(MDFe.infMDFe.versao));
    TDoxXmlNode* inf = prot->AddChild(QStringLiteral("infProt"));
    // Writes the content directly, without AddNode, so protocol fields get no size checks or
    // alerts, and an empty value still produces its element.
    auto filho = [inf](const char* nome, const QString& valor) {
        inf->AddChild(QLatin1String(nome))->SetContent(valor);
    };
    filho("tpAmb", TipoAmbienteToStr(p.tpAmb));
    filho("verAplic", p.verAplic);
    // Comes from the stored protocol, not from the ChaveAcesso just built.
    filho("chMDFe", p.chDFe);
    filho("dhRecbto", DataHoraComFuso(p.dhRecbto));
    filho("nProt", p.nProt);
    filho("digVal", p.digVal);
    filho("cStat", QString::number(p.cStat));
    filho("xMotivo", p.xMotivo);
    return prot;
}

// ---------------------------------------------------------------------------
// ide

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarIde()
{
    const TIde& ide = MDFe.ide;
    No no = CreateElement(QStringLiteral("ide"));
    TDoxXmlNode* n = no.get();
    // Takes ownership of each new element and passes it to the parent; the raw pointer stays valid
    // because the parent is held by this method until it returns.
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNode(T::tcInteiro, S("#5"), S("cUF"), 2, 2, 1, ide.cUF, S("Código IBGE da UF")));
    // AddNode checks only size and occurrence, so whether the state code exists is tested apart.
    if (!CodigoUFValido(ide.cUF)) AdicionarAlerta(S("#5"), S("cUF"), ERR_MSG_INVALIDO, S("Código IBGE da UF"));
    add(AddNode(T::tcTexto, S("#6"), S("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ide.tpAmb),
        S("Identificação do Ambiente")));
    add(AddNode(T::tcTexto, S("#7"), S("tpEmit"), 1, 1, 1, TpEmitenteToStr(ide.tpEmit), S("Tipo do Emitente")));
    if (Leiaute300() && ide.tpTransp != TTransportadorMDFe::ttNenhum)
        add(AddNode(T::tcTexto, S("#7"), S("tpTransp"), 1, 1, 1, TransportadorToStr(ide.tpTransp),
            S("Tipo de Transportador")));
    // The model keeps this as text; toInt gives 0 if it is not a number, the same conversion used
    // when building the key.
    add(AddNode(T::tcInteiro, S("#7"), S("mod"), 2, 2, 1, ide.mod.toInt(), S("Modelo do Documento Fiscal")));
    add(AddNode(T::tcInteiro, S("#8"), S("serie"), 1, 3, 1, ide.serie, S("Série do Documento Fiscal")));
    add(AddNode(T::tcInteiro, S("#9"), S("nMDF"), 1, 9, 1, ide.nMDF, S("Numero do Documento Fiscal")));
    add(AddNode(T::tcInteiro, S("#10"), S("cMDF"), 8, 8, 1, ide.cMDF, S("Código do Documento Fiscal")));
    add(AddNode(T::tcInteiro, S("#11"), S("cDV"), 1, 1, 1, ide.cDV, S("Digito Verificador")));
    add(AddNode(T::tcTexto, S("#12"), S("modal"), 1, 1, 1, ModalMDFeToStr(ide.modal), S("Tipo de Modal")));
    // Layout 3.00 takes 25 characters with the offset, as in "2024-05-10T08:30:00-03:00"; the
    // older one takes the first 19, without it.
    if (Leiaute300())
        add(AddNode(T::tcTexto, S("#13"), S("dhEmi"), 25, 25, 1, DataHoraComFuso(ide.dhEmi), S("Data de emissão")));
    else
        add(AddNode(T::tcDataHora, S("#13"), S("dhEmi"), 19, 19, 1, ide.dhEmi, S("Data de emissão")));
    add(AddNode(T::tcTexto, S("#14"), S("tpEmis"), 1, 1, 1, TipoEmissaoToStr(ide.tpEmis), S("Tipo de Emissão")));
    add(AddNode(T::tcTexto, S("#16"), S("procEmi"), 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
        S("Processo de emissão do DF-e")));
    add(AddNode(T::tcTexto, S("#17"), S("verProc"), 1, 20, 1, ide.verProc, S("Versão do processo de emissão")));
    add(AddNode(T::tcTexto, S("#18"), S("UFIni"), 2, 2, 1, ide.UFIni, dUF));
    if (!UFValida(ide.UFIni)) AdicionarAlerta(S("#018"), S("UFIni"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcTexto, S("#19"), S("UFFim"), 2, 2, 1, ide.UFFim, dUF));
    if (!UFValida(ide.UFFim)) AdicionarAlerta(S("#019"), S("UFFim"), ERR_MSG_INVALIDO, dUF);

    for (const auto& mun : ide.infMunCarrega) {
        TDoxXmlNode* m = n->AddChild(S("infMunCarrega"));
        m->AppendChild(AddNode(T::tcInteiro, S("#21"), S("cMunCarrega"), 7, 7, 1, mun.cMunCarrega,
            S("Código do Município de Carregamento")));
        m->AppendChild(AddNode(T::tcTexto, S("#22"), S("xMunCarrega"), 2, 60, 1, mun.xMunCarrega,
            S("Nome do Município de Carregamento")));
    }
    // Exactly 50 is accepted; 51 municipalities are all written and one alert is added.
    if (ide.infMunCarrega.Count() > 50) AlertaOcorrencias(S("#20"), S("infMunCarrega"), 50);

    for (const auto& per : ide.infPercurso) {
        TDoxXmlNode* p = n->AddChild(S("infPercurso"));
        p->AppendChild(AddNode(T::tcTexto, S("#24"), S("UFPer"), 2, 2, 1, per.UFPer,
            S("Sigla da UF do percurso do veículo")));
    }
    if (ide.infPercurso.Count() > 25) AlertaOcorrencias(S("#24"), S("infPercurso"), 25);

    // Unlike dhEmi, which is written even when null, a null trip start leaves the element out.
    if (DataHoraPreenchida(ide.dhIniViagem)) {
        const QString dInicio = S("Data e Hora previstas de Inicio da Viagem");
        if (Leiaute300())
            add(AddNode(T::tcTexto, S("#024a"), S("dhIniViagem"), 25, 25, 1, DataHoraComFuso(ide.dhIniViagem),
                dInicio));
        else
            add(AddNode(T::tcDataHora, S("#024a"), S("dhIniViagem"), 19, 19, 1, ide.dhIniViagem, dInicio));
    }

    // These two flags appear only when set to yes; a "no" is expressed by absence. They depend on
    // the version number in the model, not on VersaoDF.
    if (Versao300OuMais() && ide.indCanalVerde == TIndicador::tiSim)
        add(AddNode(T::tcTexto, S("#27"), S("indCanalVerde"), 1, 1, 0, IndicadorToStr(ide.indCanalVerde),
            S("Indicador de Canal Verde")));
    if (Versao300OuMais() && ide.indCarregaPosterior == TIndicador::tiSim)
        add(AddNode(T::tcTexto, S("#27"), S("indCarregaPosterior"), 1, 1, 0,
            IndicadorToStr(ide.indCarregaPosterior), S("Indicador de Carregamento Posterior")));
    return no;
}

// ---------------------------------------------------------------------------
// emit

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarEmit()
{
    const Temit& em = MDFe.Emit;
    No no = CreateElement(QStringLiteral("emit"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };
    const QString dIE = S("Inscrição Estadual");

    add(AddNodeCNPJCPF(S("#26"), S("#26a"), em.CNPJCPF, true, true));
    add(AddNode(T::tcTexto, S("#26"), S("IE"), 2, 14, 1, SomenteDigitos(em.IE), dIE));
    if (Opcoes().ValidarInscricaoEstadual) {
        // Both tests use the registration as typed, not the digits written above. One made only of
        // spaces is reported as empty; otherwise it is checked against the rules of the issuer's
        // state.
        if (em.IE.trimmed().isEmpty())
            AdicionarAlerta(S("#26"), S("IE"), ERR_MSG_VAZIO, dIE);
        else if (!IEValida(em.IE, CodigoIBGEParaUF(MDFe.ide.cUF)))
            AdicionarAlerta(S("#26"), S("IE"), ERR_MSG_INVALIDO, dIE);
    }
    add(AddNode(T::tcTexto, S("#22"), S("xNome"), 2, 60, 1, em.xNome, S("Razão social ou Nome")));
    add(AddNode(T::tcTexto, S("#23"), S("xFant"), 1, 60, 0, em.xFant, S("Nome fantasia")));
    add(GerarEnderEmit());
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit& end = MDFe.Emit.enderEmit;
    // Works on copies, so values completed from the table reach the XML but leave the model
    // unchanged.
    int cMun = end.cMun;
    QString xMun = end.xMun;
    QString UF = end.UF;
    const TMDFeXmlWriterOptions& op = Opcoes();
    if (op.NormatizarMunicipios) {
        // Falha na leitura da tabela: fica o que havia; a conferência do
        // código do município aponta o problema.
        try {
            // A missing code is looked up by name and state; only when there is a code can the
            // name be filled in. With both missing, this first branch runs and the second is never
            // tried.
            if (cMun == 0 && xMun != QLatin1String("EXTERIOR")) {
                cMun = BuscarCodigoMunicipio(xMun, UF, op.PathArquivoMunicipios);
            } else if (xMun.isEmpty() && cMun != 9999999) {
                QString uf;
                const QString nome = BuscarMunicipioPorCodigo(cMun, uf, op.PathArquivoMunicipios);
                // Name and state are replaced together, and only if the code was found, so the
                // pair cannot come from two different sources.
                if (!nome.isEmpty()) {
                    xMun = nome;
                    UF = uf;
                }
            }
        } catch (const std::exception&) {
        }
    }

    No no = CreateElement(QStringLiteral("enderEmit"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };
    add(AddNode(T::tcTexto, S("#34"), S("xLgr"), 2, 60, 1, end.xLgr, S("Logradouro")));
    add(AddNode(T::tcTexto, S("#35"), S("nro"), 1, 60, 1, AjustarNumeroEndereco(op.PreencherNumeroEndereco, end.nro),
        S("Número do Logradouro")));
    add(AddNode(T::tcTexto, S("#36"), S("xCpl"), 1, 60, 0, end.xCpl, S("Complemento")));
    add(AddNode(T::tcTexto, S("#37"), S("xBairro"), 2, 60, 1, end.xBairro, S("Bairro")));
    add(AddNode(T::tcInteiro, S("#38"), S("cMun"), 7, 7, 1, cMun, S("Código IBGE do município")));
    // Tests the code after any lookup, so one completed from the table raises no alert if it is
    // valid.
    if (!CodigoMunicipioValido(cMun))
        AdicionarAlerta(S("#29"), S("cMun"), ERR_MSG_INVALIDO, S("Código IBGE do município"));
    add(AddNode(T::tcTexto, S("#39"), S("xMun"), 2, 60, 1, xMun, S("Nome do município")));
    add(AddNode(T::tcInteiro, S("#40"), S("CEP"), 8, 8, 1, end.CEP, S("CEP")));
    add(AddNode(T::tcTexto, S("#41"), S("UF"), 2, 2, 1, UF, dUF));
    if (!UFValida(UF)) AdicionarAlerta(S("#32"), S("UF"), ERR_MSG_INVALIDO, dUF);
    // Punctuation is removed before the size check: "(11) 3333-4444" becomes "1133334444", 10
    // digits, within the 7 to 12 allowed.
    add(AddNode(T::tcTexto, S("#42"), S("fone"), 7, 12, 0, SomenteDigitos(end.fone), S("Telefone")));
    add(AddNode(T::tcTexto, S("#43"), S("email"), 1, 60, 0, end.email, S("Endereço de E-mail")));
    return no;
}

} // namespace mdfe
