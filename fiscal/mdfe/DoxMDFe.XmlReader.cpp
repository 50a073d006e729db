/*
 * Fills a TMDFe from the XML of a manifest, either bare or wrapped together with its authorization
 * protocol. LerXml finds the document inside the wrapper, reads the protocol, checks the mandatory
 * attributes and then goes down through LerInfMDFe, which hands each group to its own method.
 * Values pass through a few small typed readers that accept a missing node, so optional groups
 * need little checking. Order matters in two places: the version is stored before ide is read, and
 * ide before the transport group. Errors leave as exceptions, and what was read until then stays
 * in the destination.
 */
#include "fiscal/mdfe/DoxMDFe.XmlReader.h"

#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxExcecao.h"

#include <cmath>

namespace mdfe {

namespace {

using T = TTipoCampoXml;

// Finds direct children by name whatever their namespace prefix. A null parent gives an empty
// list, so loops over an absent group simply do not run.
std::vector<TDoxXmlNode*> Filhos(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAllAnyNs(nome) : std::vector<TDoxXmlNode*>();
}

QString Atributo(const TDoxXmlNode* node, const QString& nome)
{
    return node ? ObterTextoNode(node->Attributes().Items(nome)) : QString();
}

// Enumerações comuns: o texto vazio (elemento ausente) dá o primeiro valor;
// um código desconhecido levanta a mensagem do conversor.
template <typename E>
E Comum(const QString& texto, E (*conversor)(const QString&))
{
    // Without this return, an absent optional element would be passed to the converter as an empty
    // code. E{} is the enumerator whose value is zero.
    if (texto.isEmpty()) return E{};
    return conversor(texto);
}

// Enumerações do MDF-e: código desconhecido dá o primeiro valor.
template <typename E>
E DoMDFe(const QString& texto, E (*conversor)(bool&, const QString&))
{
    // The flag is only there because the converter asks for it; a failed conversion is not
    // reported to the caller.
    bool ok = false;
    return conversor(ok, texto);
}

QString S(const char* texto)
{
    // The error messages in this code carry accents, so the literals are decoded explicitly as
    // UTF-8.
    return QString::fromUtf8(texto);
}

} // namespace

// Keeps the destination that the reading methods fill. A null one is accepted here and refused
// only when LerXml starts.
TMDFeXmlReader::TMDFeXmlReader(TMDFe* mdfe)
    : MDFe(mdfe)
{
}

TMDFeXmlReader::~TMDFeXmlReader() = default;

// ---------------------------------------------------------------------------
// Leitura dos valores

const TDoxXmlNode* TMDFeXmlReader::Filho(const TDoxXmlNode* node, const QString& nome)
{
    // Passing null through lets lookups be nested without a test at each level: if the protocol
    // group is missing, the search for infProt inside it also gives null, and LerProtocolo returns
    // at once.
    return node ? node->Children().FindAnyNs(nome) : nullptr;
}

QString TMDFeXmlReader::Texto(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcTexto).toString();
}

int TMDFeXmlReader::Inteiro(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcInteiro).toInt();
}

int TMDFeXmlReader::InteiroEstrito(const TDoxXmlNode* node, const QString& nome) const
{
    // Stricter than Inteiro, for numbers that must not be altered on the way in. Blanks around the
    // text are dropped and an empty or absent element gives 0. "007" gives 7, while "1.5", "12a"
    // and "3000000000", which does not fit an int, raise an exception naming the element.
    const QString texto = ObterTextoNode(Filho(node, nome)).trimmed();
    if (texto.isEmpty()) return 0;
    // toInt would accept a leading sign, so "+5" and "-1" have to be refused before it is called.
    bool ok = !texto.startsWith(QLatin1Char('+')) && !texto.startsWith(QLatin1Char('-'));
    const int v = ok ? texto.toInt(&ok) : 0;
    if (!ok)
        throw EDoxXmlException(QStringLiteral("Node <") + nome + QStringLiteral("> com conteúdo inválido. ") + texto);
    return v;
}

double TMDFeXmlReader::Decimal(const TDoxXmlNode* node, const QString& nome) const
{
    // Goes through a double, unlike Moeda. Here it serves the latitude and longitude of the
    // loading and unloading places.
    return ObterConteudo(Filho(node, nome), T::tcDecimal6).toDouble();
}

Currency TMDFeXmlReader::Moeda(const TDoxXmlNode* node, const QString& nome) const
{
    const TDoxXmlNode* f = Filho(node, nome);
    QString texto = ObterTextoNode(f);
    if (texto.isEmpty()) return Currency();
    // Lets a decimal comma through: "1234,56" becomes "1234.56" before the conversion.
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    // The text is converted directly first, so that an amount does not pass through a binary
    // double, which cannot hold most decimal fractions exactly. The double is used only when
    // DeTexto gives no value, and then the node's original text is converted, not the copy with
    // the comma replaced.
    if (const auto c = Currency::DeTexto(texto)) return *c;
    return Currency::DeDouble(ObterConteudo(f, T::tcDecimal4).toDouble());
}

QDate TMDFeXmlReader::Data(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcData).toDate();
}

QDateTime TMDFeXmlReader::DataHora(const TDoxXmlNode* node, const QString& nome) const
{
    const QDateTime dh = ObterConteudo(Filho(node, nome), T::tcDataHora).toDateTime();
    // An absent or unreadable date becomes a null QDateTime, so callers have a single invalid
    // value to test for.
    if (!dh.isValid()) return QDateTime();
    const QTime t = dh.time();
    // Fica o deslocamento escrito, quando há: o valor é o instante do
    // documento, e reescrito dá o mesmo texto em qualquer fuso da máquina.
    QDateTime semFracao = dh;
    // Drops the milliseconds and leaves the date and offset alone: 10:20:30.500 with offset -03:00
    // becomes 10:20:30 with the same offset.
    semFracao.setTime(QTime(t.hour(), t.minute(), t.second()));
    return semFracao;
}

// ---------------------------------------------------------------------------
// Quadro

bool TMDFeXmlReader::LerXml()
{
    // The two checks come before any field is written, so a reader without a destination or
    // without XML fails with nothing changed.
    if (!MDFe) throw EDoxXmlException(S("Destino não informado, informe a classe [TMDFe] de destino."));
    if (Arquivo.isEmpty()) throw EDoxXmlException(S("Arquivo xml da MDFe não carregado."));

    // o texto, ou a árvore já lida e conferida por quem chama (LerDaArvore)
    CarregaDocumento();
    const TDoxXmlNode* raiz = Document().Root();
    const TDoxXmlNode* documento = raiz;
    // o invólucro pela tabela das formas do MDF-e, a mesma da lista e da
    // conferência da assinatura
    if (const TFormaDFe* forma = FormaDaRaiz(TTipoArquivoDFe::MDFe, raiz)) {
        // Um mdfeProc sem protMDFe é lido como manifesto sem protocolo.
        LerProtocolo(Filho(Filho(raiz, forma->Protocolo), S("infProt")));
        documento = Filho(raiz, forma->Documento);
    }
    // A wrapper without the manifest inside is accepted: the result is true, and at most the
    // protocol has been filled.
    if (!documento) return true;

    const TDoxXmlNode* inf = Filho(documento, S("infMDFe"));
    if (!inf) throw EDoxXmlException(S("Arquivo xml incorreto."));
    // Only the presence of the attribute is required here. An empty Id passes and is stored as it
    // is.
    if (!inf->Attributes().Items(S("Id"))) throw EDoxXmlException(S("Não encontrei o atributo: Id"));
    MDFe->infMDFe.Id = Atributo(inf, S("Id"));
    if (!inf->Attributes().Items(S("versao"))) throw EDoxXmlException(S("Não encontrei o atributo: versao"));
    bool ok = false;
    // Must be stored before LerInfMDFe runs, because LerIde compares it to decide which fields to
    // read. The text "3.00" gives 3; text that is not a number gives 0, which counts as older than
    // 3.00 there.
    MDFe->infMDFe.versao = Atributo(inf, S("versao")).toDouble(&ok);
    if (!ok) MDFe->infMDFe.versao = 0;

    LerInfMDFe(inf);

    if (const TDoxXmlNode* supl = Filho(documento, S("infMDFeSupl"))) {
        QString qr = ObterTextoNode(Filho(supl, S("qrCodMDFe")));
        // Removes CDATA marks that are part of the text itself. The opening mark has 9 characters
        // and the closing one 3, and each is removed once, at its first occurrence. The closing
        // position is searched after the first removal, since that shifts the text to the left.
        const qsizetype inicio = qr.indexOf(S("<![CDATA["));
        if (inicio >= 0) qr.remove(inicio, 9);
        const qsizetype fim = qr.indexOf(S("]]>"));
        if (fim >= 0) qr.remove(fim, 3);
        MDFe->infMDFeSupl.qrCodMDFe = qr;
    }
    // The signature is a sibling of infMDFe, so it is looked up in the document and not in the
    // group just read.
    LerSignature(Filho(documento, S("Signature")), MDFe->signature);
    return true;
}

void TMDFeXmlReader::LerProtocolo(const TDoxXmlNode* infProt)
{
    // Without an infProt the procMDFe fields keep what they held; they are not reset.
    if (!infProt) return;
    TProcDFe& p = MDFe->procMDFe;
    p.tpAmb = Comum(Texto(infProt, S("tpAmb")), &StrToTipoAmbiente);
    p.verAplic = Texto(infProt, S("verAplic"));
    p.chDFe = Texto(infProt, S("chMDFe"));
    p.dhRecbto = DataHora(infProt, S("dhRecbto"));
    p.nProt = Texto(infProt, S("nProt"));
    p.digVal = Texto(infProt, S("digVal"));
    p.cStat = Inteiro(infProt, S("cStat"));
    p.xMotivo = Texto(infProt, S("xMotivo"));
    p.cMsg = Inteiro(infProt, S("cMsg"));
    p.xMsg = Texto(infProt, S("xMsg"));
}

void TMDFeXmlReader::LerInfMDFe(const TDoxXmlNode* inf)
{
    TMDFe& m = *MDFe;
    // Has to be the first group read: the switch below chooses the transport group from ide.modal.
    LerIde(Filho(inf, S("ide")));
    LerEmit(Filho(inf, S("emit")));

    if (const TDoxXmlNode* modal = Filho(inf, S("infModal"))) {
        // Only the group that matches ide.modal is read. With moAereo, for instance, a rodo
        // element in the XML is ignored and the rodo structure of the destination stays as it was.
        // If the matching element is missing, the method gets null and returns.
        switch (m.ide.modal) {
        case TModalMDFe::moRodoviario: LerRodo(Filho(modal, S("rodo"))); break;
        case TModalMDFe::moAereo: LerAereo(Filho(modal, S("aereo"))); break;
        case TModalMDFe::moAquaviario: LerAquav(Filho(modal, S("aquav"))); break;
        case TModalMDFe::moFerroviario: LerFerrov(Filho(modal, S("ferrov"))); break;
        }
    }

    LerInfDoc(Filho(inf, S("infDoc")));
    // Gets infMDFe itself and not a child, because seg repeats directly under it. The same holds
    // for the lacres below.
    LerSeg(inf);
    LerProdPred(Filho(inf, S("prodPred")));
    LerTot(Filho(inf, S("tot")));
    LerLacres(inf, S("lacres"), m.lacres);

    // Cleared even when the XML has no autXML, so that reading into a used object leaves no
    // entries from an earlier document. The other lists of the manifest follow the same pattern of
    // clearing before filling.
    m.autXML.Clear();
    for (const TDoxXmlNode* a : Filhos(inf, S("autXML"))) m.autXML.New().CNPJCPF = ObterCNPJCPFNode(a);

    if (const TDoxXmlNode* adic = Filho(inf, S("infAdic"))) {
        m.infAdic.infAdFisco = Texto(adic, S("infAdFisco"));
        m.infAdic.infCpl = Texto(adic, S("infCpl"));
    }
    if (const TDoxXmlNode* resp = Filho(inf, S("infRespTec"))) {
        m.infRespTec.CNPJ = Texto(resp, S("CNPJ"));
        m.infRespTec.xContato = Texto(resp, S("xContato"));
        m.infRespTec.email = Texto(resp, S("email"));
        m.infRespTec.fone = Texto(resp, S("fone"));
        m.infRespTec.idCSRT = Inteiro(resp, S("idCSRT"));
        m.infRespTec.hashCSRT = Texto(resp, S("hashCSRT"));
    }
}

void TMDFeXmlReader::LerIde(const TDoxXmlNode* no)
{
    // When ide is missing nothing is changed, so the modal used by LerInfMDFe is the one the
    // destination already had.
    if (!no) return;
    TIde& ide = MDFe->ide;
    ide.cUF = Inteiro(no, S("cUF"));
    ide.tpAmb = Comum(Texto(no, S("tpAmb")), &StrToTipoAmbiente);
    ide.tpEmit = DoMDFe(Texto(no, S("tpEmit")), &StrToTpEmitente);
    ide.tpTransp = DoMDFe(Texto(no, S("tpTransp")), &StrToTransportador);
    // The text is converted to a number and back, which stores it in plain decimal form, without
    // leading zeros or blanks.
    ide.mod = QString::number(Inteiro(no, S("mod")));
    // série e número vão ao banco como estão: "1.5" não vira 15
    ide.serie = InteiroEstrito(no, S("serie"));
    ide.nMDF = InteiroEstrito(no, S("nMDF"));
    ide.cMDF = Inteiro(no, S("cMDF"));
    ide.cDV = Inteiro(no, S("cDV"));
    ide.modal = DoMDFe(Texto(no, S("modal")), &StrToModalMDFe);
    ide.dhEmi = DataHora(no, S("dhEmi"));
    ide.tpEmis = Comum(Texto(no, S("tpEmis")), &StrToTipoEmissao);
    ide.procEmi = Comum(Texto(no, S("procEmi")), &StrToProcessoEmissao);
    ide.verProc = Texto(no, S("verProc"));
    ide.UFIni = Texto(no, S("UFIni"));
    ide.UFFim = Texto(no, S("UFFim"));
    ide.dhIniViagem = DataHora(no, S("dhIniViagem"));
    // The version is compared as whole hundredths, so the small error of a double cannot push 3.00
    // below the limit: 3.00 gives 300 and enters, 1.00 gives 100 and does not. For older versions
    // both indicators keep their current values.
    if (std::lround(MDFe->infMDFe.versao * 100.0) >= 300) {
        // Any text other than 1, including none, means no, so from 3.00 on the field is set on
        // each read.
        ide.indCanalVerde = Texto(no, S("indCanalVerde")) == QLatin1String("1") ? TIndicador::tiSim : TIndicador::tiNao;
        ide.indCarregaPosterior =
            Texto(no, S("indCarregaPosterior")) == QLatin1String("1") ? TIndicador::tiSim : TIndicador::tiNao;
    }
    ide.infMunCarrega.Clear();
    for (const TDoxXmlNode* m : Filhos(no, S("infMunCarrega"))) {
        auto& item = ide.infMunCarrega.New();
        item.cMunCarrega = Inteiro(m, S("cMunCarrega"));
        item.xMunCarrega = Texto(m, S("xMunCarrega"));
    }
    ide.infPercurso.Clear();
    for (const TDoxXmlNode* p : Filhos(no, S("infPercurso"))) ide.infPercurso.New().UFPer = Texto(p, S("UFPer"));
}

void TMDFeXmlReader::LerEmit(const TDoxXmlNode* no)
{
    if (!no) return;
    Temit& em = MDFe->Emit;
    // The helper takes the parent node and not an element name, because the identifier may be a
    // CNPJ or a CPF.
    em.CNPJCPF = ObterCNPJCPFNode(no);
    em.IE = Texto(no, S("IE"));
    em.xNome = Texto(no, S("xNome"));
    em.xFant = Texto(no, S("xFant"));
    if (const TDoxXmlNode* end = Filho(no, S("enderEmit"))) {
        TenderEmit& e = em.enderEmit;
        e.xLgr = Texto(end, S("xLgr"));
        e.nro = Texto(end, S("nro"));
        e.xCpl = Texto(end, S("xCpl"));
        e.xBairro = Texto(end, S("xBairro"));
        e.cMun = Inteiro(end, S("cMun"));
        e.xMun = Texto(end, S("xMun"));
        e.CEP = Inteiro(end, S("CEP"));
        e.UF = Texto(end, S("UF"));
        e.fone = Texto(end, S("fone"));
        e.email = Texto(end, S("email"));
    }
}

// ---------------------------------------------------------------------------
// Modal rodoviário

void TMDFeXmlReader::LerRodo(const TDoxXmlNode* no)
{
    if (!no) return;
    Trodo& rodo = MDFe->rodo;
    // RNTRC and valePed may appear here or inside infANTT, depending on the layout. The two places
    // are stored in separate fields and not merged, so code that uses them has to know which one
    // the document filled.
    rodo.RNTRC = Texto(no, S("RNTRC"));
    rodo.CIOT = Texto(no, S("CIOT"));
    LerInfANTT(Filho(no, S("infANTT")));
    LerVeiculo(Filho(no, S("veicTracao")), rodo.veicTracao);
    // Nome antigo do grupo do veículo de tração: vale o último lido.
    LerVeiculo(Filho(no, S("veicPrincipal")), rodo.veicTracao);

    // Trailers are cleared and read field by field here, as they have no driver list or tpRod and
    // so do not go through LerVeiculo.
    rodo.veicReboque.Clear();
    for (const TDoxXmlNode* r : Filhos(no, S("veicReboque"))) {
        auto& item = rodo.veicReboque.New();
        item.cInt = Texto(r, S("cInt"));
        item.placa = Texto(r, S("placa"));
        item.RENAVAM = Texto(r, S("RENAVAM"));
        item.tara = Inteiro(r, S("tara"));
        item.capKG = Inteiro(r, S("capKG"));
        item.capM3 = Inteiro(r, S("capM3"));
        LerProp(Filho(r, S("prop")), item.prop);
        item.tpCar = Comum(Texto(r, S("tpCar")), &StrToTipoCarroceria);
        item.UF = Texto(r, S("UF"));
    }
    rodo.codAgPorto = Texto(no, S("codAgPorto"));
    if (const TDoxXmlNode* vp = Filho(no, S("valePed"))) {
        // This list is cleared only when valePed exists; without the group, entries from an
        // earlier read remain.
        rodo.valePed.disp.Clear();
        for (const TDoxXmlNode* d : Filhos(vp, S("disp"))) {
            auto& item = rodo.valePed.disp.New();
            item.CNPJForn = Texto(d, S("CNPJForn"));
            item.CNPJPg = Texto(d, S("CNPJPg"));
            item.nCompra = Texto(d, S("nCompra"));
        }
    }
    LerLacres(no, S("lacRodo"), rodo.lacRodo);
}

void TMDFeXmlReader::LerInfANTT(const TDoxXmlNode* no)
{
    // Without infANTT none of its lists is cleared, so they keep their earlier content.
    if (!no) return;
    TinfANTT& antt = MDFe->rodo.infANTT;
    antt.RNTRC = Texto(no, S("RNTRC"));

    antt.infCIOT.Clear();
    for (const TDoxXmlNode* c : Filhos(no, S("infCIOT"))) {
        auto& item = antt.infCIOT.New();
        item.CIOT = Texto(c, S("CIOT"));
        item.CNPJCPF = ObterCNPJCPFNode(c);
    }

    if (const TDoxXmlNode* vp = Filho(no, S("valePed"))) {
        antt.valePed.categCombVeic = DoMDFe(Texto(vp, S("categCombVeic")), &StrTocategCombVeic);
        antt.valePed.disp.Clear();
        for (const TDoxXmlNode* d : Filhos(vp, S("disp"))) {
            auto& item = antt.valePed.disp.New();
            item.CNPJForn = Texto(d, S("CNPJForn"));
            item.CNPJPg = Texto(d, S("CNPJPg"));
            // One field holds either identifier of the payer: the CPF is looked up only when there
            // is no CNPJ.
            if (item.CNPJPg.isEmpty()) item.CNPJPg = Texto(d, S("CPFPg"));
            item.nCompra = Texto(d, S("nCompra"));
            item.vValePed = Moeda(d, S("vValePed"));
            item.tpValePed = DoMDFe(Texto(d, S("tpValePed")), &StrTotpValePed);
        }
    }

    antt.infContratante.Clear();
    for (const TDoxXmlNode* c : Filhos(no, S("infContratante"))) {
        auto& item = antt.infContratante.New();
        item.xNome = Texto(c, S("xNome"));
        // The identifier and idEstrangeiro are read independently, so a foreign contractor has the
        // second filled and the first without a CNPJ or CPF.
        item.CNPJCPF = ObterCNPJCPFNode(c);
        item.idEstrangeiro = Texto(c, S("idEstrangeiro"));
        if (const TDoxXmlNode* k = Filho(c, S("infContrato"))) {
            item.infContrato.NroContrato = Texto(k, S("NroContrato"));
            item.infContrato.vContratoGlobal = Moeda(k, S("vContratoGlobal"));
        }
    }

    antt.infPag.Clear();
    // The item is created in the list first and filled by reference, so if LerInfPag raises an
    // exception a partly filled payment stays in the list.
    for (const TDoxXmlNode* p : Filhos(no, S("infPag"))) LerInfPag(p, antt.infPag.New());
}

void TMDFeXmlReader::LerInfPag(const TDoxXmlNode* no, TinfPagCollectionItem& pag)
{
    // There is no null test here, unlike in most group readers: the node comes from a loop over
    // elements that were found.
    pag.xNome = Texto(no, S("xNome"));
    pag.CNPJCPF = ObterCNPJCPFNode(no);
    pag.idEstrangeiro = Texto(no, S("idEstrangeiro"));
    pag.Comp.Clear();
    for (const TDoxXmlNode* c : Filhos(no, S("Comp"))) {
        auto& item = pag.Comp.New();
        item.tpComp = DoMDFe(Texto(c, S("tpComp")), &StrToComp);
        item.vComp = Moeda(c, S("vComp"));
        item.xComp = Texto(c, S("xComp"));
    }
    pag.vContrato = Moeda(no, S("vContrato"));
    pag.indAltoDesemp = DoMDFe(Texto(no, S("indAltoDesemp")), &StrToIndAltoDesemp);
    pag.indPag = DoMDFe(Texto(no, S("indPag")), &StrToIndPag);
    pag.vAdiant = Moeda(no, S("vAdiant"));
    const QString antecipa = Texto(no, S("indAntecipaAdiant"));
    // Converted only when there is text, so an absent element keeps the item's initial value.
    // DoMDFe would hand the empty text to the converter instead.
    if (!antecipa.isEmpty()) pag.indAntecipaAdiant = StrToIndicador(antecipa);
    pag.infPrazo.Clear();
    // Instalments are kept whatever indPag says, unlike in the event reader, which takes them only
    // for payment by terms.
    for (const TDoxXmlNode* p : Filhos(no, S("infPrazo"))) {
        auto& item = pag.infPrazo.New();
        item.nParcela = Inteiro(p, S("nParcela"));
        item.dVenc = Data(p, S("dVenc"));
        item.vParcela = Moeda(p, S("vParcela"));
    }
    pag.tpAntecip = DoMDFe(Texto(no, S("tpAntecip")), &StrTotpAntecip);
    if (const TDoxXmlNode* b = Filho(no, S("infBanc"))) {
        pag.infBanc.codBanco = Texto(b, S("codBanco"));
        pag.infBanc.codAgencia = Texto(b, S("codAgencia"));
        pag.infBanc.CNPJIPEF = Texto(b, S("CNPJIPEF"));
        pag.infBanc.PIX = Texto(b, S("PIX"));
    }
}

void TMDFeXmlReader::LerVeiculo(const TDoxXmlNode* no, TveicTracao& v)
{
    // The null test is what lets LerRodo call this twice on the same vehicle: the name that is
    // missing from the XML changes nothing.
    if (!no) return;
    v.cInt = Texto(no, S("cInt"));
    v.placa = Texto(no, S("placa"));
    v.RENAVAM = Texto(no, S("RENAVAM"));
    v.tara = Inteiro(no, S("tara"));
    v.capKG = Inteiro(no, S("capKG"));
    v.capM3 = Inteiro(no, S("capM3"));
    LerProp(Filho(no, S("prop")), v.prop);
    // When both vehicle groups exist, the second read replaces the drivers of the first instead of
    // adding to them.
    v.condutor.Clear();
    for (const TDoxXmlNode* c : Filhos(no, S("condutor"))) {
        auto& item = v.condutor.New();
        item.xNome = Texto(c, S("xNome"));
        item.CPF = Texto(c, S("CPF"));
    }
    // These codes go through Comum: an absent one gives the first value, but an unknown one raises
    // an exception that stops the whole read.
    v.tpRod = Comum(Texto(no, S("tpRod")), &StrToTipoRodado);
    v.tpCar = Comum(Texto(no, S("tpCar")), &StrToTipoCarroceria);
    v.UF = Texto(no, S("UF"));
}

void TMDFeXmlReader::LerProp(const TDoxXmlNode* no, Tprop& prop)
{
    // The owner group is optional; without it prop keeps the values it had.
    if (!no) return;
    prop.CNPJCPF = ObterCNPJCPFNode(no);
    prop.RNTRC = Texto(no, S("RNTRC"));
    prop.xNome = Texto(no, S("xNome"));
    prop.IE = Texto(no, S("IE"));
    prop.UF = Texto(no, S("UF"));
    prop.tpProp = Comum(Texto(no, S("tpProp")), &StrTotpProp);
}

// ---------------------------------------------------------------------------
// Outros modais

void TMDFeXmlReader::LerAereo(const TDoxXmlNode* no)
{
    if (!no) return;
    Taereo& a = MDFe->aereo;
    a.nac = Texto(no, S("nac"));
    a.matr = Texto(no, S("matr"));
    a.nVoo = Texto(no, S("nVoo"));
    a.cAerEmb = Texto(no, S("cAerEmb"));
    a.cAerDes = Texto(no, S("cAerDes"));
    a.dVoo = Data(no, S("dVoo"));
}

void TMDFeXmlReader::LerAquav(const TDoxXmlNode* no)
{
    if (!no) return;
    Taquav& a = MDFe->aquav;
    a.CNPJAgeNav = Texto(no, S("CNPJAgeNav"));
    a.irin = Texto(no, S("irin"));
    a.tpEmb = Texto(no, S("tpEmb"));
    a.cEmbar = Texto(no, S("cEmbar"));
    a.xEmbar = Texto(no, S("xEmbar"));
    // The element name is shorter than the field name, nViag against nViagem, so a search for the
    // field name does not find the element.
    a.nViagem = Texto(no, S("nViag"));
    a.cPrtEmb = Texto(no, S("cPrtEmb"));
    a.cPrtDest = Texto(no, S("cPrtDest"));
    a.prtTrans = Texto(no, S("prtTrans"));
    a.tpNav = Comum(Texto(no, S("tpNav")), &StrToTipoNavegacao);
    a.MMSI = Texto(no, S("MMSI"));

    // The five lists of this group are cleared only after aquav is known to exist, and each is
    // rebuilt in document order.
    a.infTermCarreg.Clear();
    for (const TDoxXmlNode* t : Filhos(no, S("infTermCarreg"))) {
        auto& item = a.infTermCarreg.New();
        item.cTermCarreg = Texto(t, S("cTermCarreg"));
        item.xTermCarreg = Texto(t, S("xTermCarreg"));
    }
    a.infTermDescarreg.Clear();
    for (const TDoxXmlNode* t : Filhos(no, S("infTermDescarreg"))) {
        auto& item = a.infTermDescarreg.New();
        item.cTermDescarreg = Texto(t, S("cTermDescarreg"));
        item.xTermDescarreg = Texto(t, S("xTermDescarreg"));
    }
    a.infEmbComb.Clear();
    for (const TDoxXmlNode* c : Filhos(no, S("infEmbComb"))) {
        auto& item = a.infEmbComb.New();
        item.cEmbComb = Texto(c, S("cEmbComb"));
        item.xBalsa = Texto(c, S("xBalsa"));
    }
    a.infUnidCargaVazia.Clear();
    for (const TDoxXmlNode* u : Filhos(no, S("infUnidCargaVazia"))) {
        auto& item = a.infUnidCargaVazia.New();
        item.idUnidCargaVazia = Texto(u, S("idUnidCargaVazia"));
        item.tpUnidCargaVazia = Comum(Texto(u, S("tpUnidCargaVazia")), &StrToUnidCarga);
    }
    a.infUnidTranspVazia.Clear();
    for (const TDoxXmlNode* u : Filhos(no, S("infUnidTranspVazia"))) {
        auto& item = a.infUnidTranspVazia.New();
        item.idUnidTranspVazia = Texto(u, S("idUnidTranspVazia"));
        item.tpUnidTranspVazia = Comum(Texto(u, S("tpUnidTranspVazia")), &StrToUnidTransp);
    }
}

void TMDFeXmlReader::LerFerrov(const TDoxXmlNode* no)
{
    if (!no) return;
    Tferrov& f = MDFe->ferrov;
    // The train header and the wagons are independent: without trem the header fields stay as they
    // are, while the wagons are still cleared and read.
    if (const TDoxXmlNode* trem = Filho(no, S("trem"))) {
        f.xPref = Texto(trem, S("xPref"));
        f.dhTrem = DataHora(trem, S("dhTrem"));
        f.xOri = Texto(trem, S("xOri"));
        f.xDest = Texto(trem, S("xDest"));
        f.qVag = Inteiro(trem, S("qVag"));
    }
    f.vag.Clear();
    for (const TDoxXmlNode* v : Filhos(no, S("vag"))) {
        auto& item = f.vag.New();
        // Weights use Moeda as well, so they get the same direct text conversion as amounts and
        // accept a decimal comma.
        item.pesoBC = Moeda(v, S("pesoBC"));
        item.pesoR = Moeda(v, S("pesoR"));
        item.tpVag = Texto(v, S("tpVag"));
        // Kept as text here, while the series in ide and in the infCT and infNF documents are
        // stored as integers.
        item.serie = Texto(v, S("serie"));
        item.nVag = Inteiro(v, S("nVag"));
        item.nSeq = Inteiro(v, S("nSeq"));
        item.TU = Moeda(v, S("TU"));
    }
}

// ---------------------------------------------------------------------------
// Documentos, seguro, produto e totais

void TMDFeXmlReader::LerInfDoc(const TDoxXmlNode* no)
{
    if (!no) return;
    TinfMunDescargaCollection& lista = MDFe->infDoc.infMunDescarga;
    // Clearing the towns also discards their document lists, which belong to each item, so the
    // inner lists below need no clearing of their own.
    lista.Clear();
    for (const TDoxXmlNode* m : Filhos(no, S("infMunDescarga"))) {
        auto& mun = lista.New();
        mun.cMunDescarga = Inteiro(m, S("cMunDescarga"));
        mun.xMunDescarga = Texto(m, S("xMunDescarga"));

        // Each town may hold five kinds of document, and each kind goes to its own list. Order is
        // kept within a kind, but not between kinds that are mixed in the XML.
        for (const TDoxXmlNode* e : Filhos(m, S("infCTe"))) {
            auto& item = mun.infCTe.New();
            item.chCTe = Texto(e, S("chCTe"));
            item.SegCodBarra = Texto(e, S("SegCodBarra"));
            item.indReentrega = Texto(e, S("indReentrega"));
            // The same helper serves all five kinds of document, since the transport unit group
            // has the same shape in each of them.
            LerInfUnidTransp(e, item.infUnidTransp);
            LerPeri(e, item.peri);
            if (const TDoxXmlNode* p = Filho(e, S("infEntregaParcial"))) {
                item.infEntregaParcial.qtdTotal = Moeda(p, S("qtdTotal"));
                item.infEntregaParcial.qtdParcial = Moeda(p, S("qtdParcial"));
            }
            // An unknown code here raises an exception that ends the whole read, not just this
            // document.
            item.indPrestacaoParcial = Comum(Texto(e, S("indPrestacaoParcial")), &StrToIndicadorEx);
            for (const TDoxXmlNode* p : Filhos(e, S("infNFePrestParcial")))
                item.infNFePrestParcial.New().chNFe = Texto(p, S("chNFe"));
        }
        for (const TDoxXmlNode* e : Filhos(m, S("infCT"))) {
            auto& item = mun.infCT.New();
            item.nCT = Texto(e, S("nCT"));
            item.serie = Inteiro(e, S("serie"));
            item.subser = Inteiro(e, S("subser"));
            item.dEmi = Data(e, S("dEmi"));
            item.vCarga = Moeda(e, S("vCarga"));
            LerInfUnidTransp(e, item.infUnidTransp);
        }
        for (const TDoxXmlNode* e : Filhos(m, S("infNFe"))) {
            auto& item = mun.infNFe.New();
            item.chNFe = Texto(e, S("chNFe"));
            item.SegCodBarra = Texto(e, S("SegCodBarra"));
            item.indReentrega = Texto(e, S("indReentrega"));
            LerInfUnidTransp(e, item.infUnidTransp);
            LerPeri(e, item.peri);
        }
        for (const TDoxXmlNode* e : Filhos(m, S("infNF"))) {
            auto& item = mun.infNF.New();
            item.CNPJ = Texto(e, S("CNPJ"));
            item.UF = Texto(e, S("UF"));
            item.nNF = Inteiro(e, S("nNF"));
            item.serie = Inteiro(e, S("serie"));
            item.dEmi = Data(e, S("dEmi"));
            item.vNF = Moeda(e, S("vNF"));
            item.PIN = Inteiro(e, S("PIN"));
            LerInfUnidTransp(e, item.infUnidTransp);
        }
        for (const TDoxXmlNode* e : Filhos(m, S("infMDFeTransp"))) {
            auto& item = mun.infMDFeTransp.New();
            item.chMDFe = Texto(e, S("chMDFe"));
            item.indReentrega = Texto(e, S("indReentrega"));
            LerInfUnidTransp(e, item.infUnidTransp);
            LerPeri(e, item.peri);
        }
    }
}

void TMDFeXmlReader::LerInfUnidTransp(const TDoxXmlNode* pai, TinfUnidTranspCTeCollection& lista)
{
    lista.Clear();
    // Units are nested in two levels: each transport unit has its own seals and cargo units, and
    // each cargo unit has its own seals. The same qtdRat element exists at both levels and is read
    // from the direct children, so the two values do not mix.
    for (const TDoxXmlNode* u : Filhos(pai, S("infUnidTransp"))) {
        auto& item = lista.New();
        item.tpUnidTransp = Comum(Texto(u, S("tpUnidTransp")), &StrToUnidTransp);
        item.idUnidTransp = Texto(u, S("idUnidTransp"));
        LerLacres(u, S("lacUnidTransp"), item.lacUnidTransp);
        for (const TDoxXmlNode* c : Filhos(u, S("infUnidCarga"))) {
            auto& carga = item.infUnidCarga.New();
            carga.tpUnidCarga = Comum(Texto(c, S("tpUnidCarga")), &StrToUnidCarga);
            carga.idUnidCarga = Texto(c, S("idUnidCarga"));
            LerLacres(c, S("lacUnidCarga"), carga.lacUnidCarga);
            carga.qtdRat = Moeda(c, S("qtdRat"));
        }
        item.qtdRat = Moeda(u, S("qtdRat"));
    }
}

void TMDFeXmlReader::LerPeri(const TDoxXmlNode* pai, TPeriCTeCollection& lista)
{
    lista.Clear();
    for (const TDoxXmlNode* p : Filhos(pai, S("peri"))) {
        auto& item = lista.New();
        item.nONU = Texto(p, S("nONU"));
        item.xNomeAE = Texto(p, S("xNomeAE"));
        item.xClaRisco = Texto(p, S("xClaRisco"));
        item.grEmb = Texto(p, S("grEmb"));
        // Quantities of this group are stored as text, without conversion, so the way they were
        // written in the XML is kept.
        item.qTotProd = Texto(p, S("qTotProd"));
        item.qVolTipo = Texto(p, S("qVolTipo"));
    }
}

void TMDFeXmlReader::LerLacres(const TDoxXmlNode* pai, const QString& nome, TlacresCollection& lista)
{
    lista.Clear();
    // The name is that of the repeated outer element, and one nLacre is taken from each. Two
    // lacRodo elements, each with its nLacre, give two items; an outer element without nLacre
    // still adds an item.
    for (const TDoxXmlNode* l : Filhos(pai, nome)) lista.New().nLacre = Texto(l, S("nLacre"));
}

void TMDFeXmlReader::LerSeg(const TDoxXmlNode* inf)
{
    TSegCollection& lista = MDFe->seg;
    lista.Clear();
    for (const TDoxXmlNode* s : Filhos(inf, S("seg"))) {
        // Each seg starts as a new item, so when infResp or infSeg is missing, their fields keep
        // the initial values of the item and not those of the previous insurance.
        auto& item = lista.New();
        if (const TDoxXmlNode* resp = Filho(s, S("infResp"))) {
            item.respSeg = DoMDFe(Texto(resp, S("respSeg")), &StrToRspSegMDFe);
            item.CNPJCPF = ObterCNPJCPFNode(resp);
        }
        if (const TDoxXmlNode* seg = Filho(s, S("infSeg"))) {
            item.xSeg = Texto(seg, S("xSeg"));
            item.CNPJ = Texto(seg, S("CNPJ"));
        }
        item.nApol = Texto(s, S("nApol"));
        // O número da averbação fica como veio (sem aparar).
        for (const TDoxXmlNode* a : Filhos(s, S("nAver"))) item.aver.New().nAver = a->Content();
    }
}

void TMDFeXmlReader::LerProdPred(const TDoxXmlNode* no)
{
    if (!no) return;
    TprodPred& p = MDFe->prodPred;
    p.tpCarga = DoMDFe(Texto(no, S("tpCarga")), &StrToCarga);
    p.xProd = Texto(no, S("xProd"));
    p.cEAN = Texto(no, S("cEAN"));
    p.NCM = Texto(no, S("NCM"));
    if (const TDoxXmlNode* lot = Filho(no, S("infLotacao"))) {
        // Both places have the same three fields, so one local function reads them. It captures
        // this because the typed readers are members, and it ignores a null node, which leaves
        // that place unchanged.
        auto local = [this](const TDoxXmlNode* l, TinfLocal& destino) {
            if (!l) return;
            destino.CEP = Inteiro(l, S("CEP"));
            destino.latitude = Decimal(l, S("latitude"));
            destino.longitude = Decimal(l, S("longitude"));
        };
        // Either place may be missing without affecting the other.
        local(Filho(lot, S("infLocalCarrega")), p.infLocalCarrega);
        local(Filho(lot, S("infLocalDescarrega")), p.infLocalDescarrega);
    }
}

void TMDFeXmlReader::LerTot(const TDoxXmlNode* no)
{
    if (!no) return;
    Ttot& t = MDFe->tot;
    // Totals are copied as declared in the XML. They are not compared with the number of documents
    // that LerInfDoc read.
    t.qCTe = Inteiro(no, S("qCTe"));
    t.qCT = Inteiro(no, S("qCT"));
    t.qNFe = Inteiro(no, S("qNFe"));
    t.qNF = Inteiro(no, S("qNF"));
    t.qMDFe = Inteiro(no, S("qMDFe"));
    t.vCarga = Moeda(no, S("vCarga"));
    // The unit goes through Comum, so an absent cUnid gives the first unit of the enumeration, and
    // an unknown code raises an exception before qCarga is read.
    t.cUnid = Comum(Texto(no, S("cUnid")), &StrToUnidMed);
    t.qCarga = Moeda(no, S("qCarga"));
}

} // namespace mdfe
