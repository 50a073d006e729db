/*
 * Builds the envEvento XML for a batch of NF-e events and reads a single event back into the same
 * collection. GerarXml walks Evento, GerarEvento writes the fields common to the events plus the
 * signature, and GerarDetEvento writes the part that depends on the event type, passing the tax
 * reform types on to GerarDetEventoReforma. Problems found on the way become alerts and do not
 * stop generation. Versao, idLote and the events must be filled before GerarXml. LerXMLFromString
 * goes the other way and adds the event it read to Evento.
 */
#include "fiscal/nfe/pcnEnvEventoNFe.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

namespace {

using T = TTipoCampoXml;

// Ends in a space because callers append the limit itself, giving for example "... Máximo 20".
const QString kMsgOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
// Sent as xCondUso when the interested-actor event carries taPermite. The pieces are joined by the
// compiler, so the space at the end of each is needed, and the whole must fit the 255 characters
// allowed where it is written.
const QString kCondUsoAtor = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF "
    "deste evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download "
    "da NF-e");

// O instante no fuso do estado, seguido do seu deslocamento
// ("2025-03-10T14:05:00-03:00"); sem data: 1899-12-30T00:00:00.
QString DataHoraComFuso(const QDateTime& valor, const QString& uf)
{
    // The filled case needs the numeric state code, so the abbreviation is converted before the
    // call.
    if (DataHoraPreenchidaDFe(valor)) return DataHoraComFusoUF(valor, UFParaCodigoIBGE(uf));
    // An unfilled instant keeps midnight as its clock time; nothing is shifted between zones. Only
    // the offset the state has at that local time is added after it, which keeps the same text
    // shape as a filled date.
    const QDateTime dh(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime local(dh.date(), dh.time());
    return dh.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + dh.time().toString(QStringLiteral("hh:mm:ss")) + DeslocamentoUTCdaUFNaHoraLocal(uf, local);
}

bool Manifestacao(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    // Groups the four recipient manifestations. GerarEvento uses the answer when it picks the
    // author's document, because for these the author is not the issuer encoded in the key.
    return tipo == E::teManifDestConfirmacao || tipo == E::teManifDestCiencia
        || tipo == E::teManifDestDesconhecimento || tipo == E::teManifDestOperNaoRealizada;
}

QString TextoMoeda(const Currency& valor)
{
    // Currency values go to AddNode as text, without passing through a double. The tax reform
    // groups below differ in this: their amounts are double.
    return valor.ParaTexto();
}

} // namespace

TEventoNFe::TEventoNFe() = default;
TEventoNFe::~TEventoNFe() = default;

std::unique_ptr<TDoxXmlWriterOptions> TEventoNFe::CreateOptions()
{
    return std::make_unique<TDoxXmlWriterOptions>();
}

// Returns true in every case, so the result says nothing about validity. The caller has to look at
// ListaDeAlertas to learn whether fields or counts were rejected; the text is left in Xml.
bool TEventoNFe::GerarXml()
{
    // Alerts and document are emptied first so that a second call does not mix with the first.
    // Evento is left as it is and is written again in full.
    ListaDeAlertas.clear();
    Document().Clear();

    auto raiz = CreateElement(QStringLiteral("envEvento"), NFeNameSpaceURI);
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    // SetRoot takes ownership and leaves raiz empty, so the rest of the method works through the
    // returned pointer, which is valid while the document holds the root.
    TDoxXmlNode* envEvento = Document().SetRoot(std::move(raiz));

    envEvento->AppendChild(
        AddNode(T::tcInteiro64, QStringLiteral("#1"), QStringLiteral("idLote"), 1, 15, 1, idLote,
                QStringLiteral("Numero do Lote")));

    // The items are taken by non-const reference because GerarEvento stores the computed Id in
    // each one.
    for (auto& item : Evento)
        envEvento->AppendChild(GerarEvento(item));
    // The count is checked after writing: 20 events pass, while 21 are all written and one alert
    // is added.
    if (Evento.Count() > 20)
        AdicionarAlerta(QStringLiteral("#1"), QStringLiteral("evento"), kMsgOcorrencias + QStringLiteral("20"));

    // Line breaks are deleted, not replaced by spaces, so a break inside a field value joins the
    // words around it: "a", break, "b" becomes "ab".
    QString texto = Document().SaveToXml();
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    Xml = texto;
    return true;
}

// Builds one evento element and hands its ownership to the caller. The order of the calls is the
// order of the elements in the XML, so moving one changes the document. As a side effect it
// rewrites inf.Id and may switch off the accent option.
std::unique_ptr<TDoxXmlNode> TEventoNFe::GerarEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& inf = item.InfEvento;
    // The key without its prefix feeds the Id and the series lookup below; a leftover prefix would
    // shift every position read from it.
    const QString chave = RetirarPrefixoChave(inf.chNFe);
    const QString codigo = inf.TipoEvento();

    // The sequence is padded to two digits. With type 110111, a 44-digit key and sequence 1 the Id
    // is "ID" + "110111" + key + "01", that is 2 + 6 + 44 + 2 = 54 characters.
    inf.Id = QStringLiteral("ID") + codigo + chave + QString::asprintf("%.2d", inf.nSeqEvento);
    // A missing or cut key leaves the Id under 54 characters. That adds an alert, and the event is
    // still generated.
    if (inf.Id.size() < 54)
        AdicionarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QStringLiteral("ID de Evento inválido"));

    auto evento = CreateElement(QStringLiteral("evento"), NFeNameSpaceURI);
    evento->SetAttribute(QStringLiteral("versao"), Versao);

    TDoxXmlNode* infEvento = evento->AddChild(QStringLiteral("infEvento"));
    infEvento->SetAttribute(QStringLiteral("Id"), inf.Id);
    auto add = [infEvento](std::unique_ptr<TDoxXmlNode> n) { infEvento->AppendChild(std::move(n)); };

    add(AddNode(T::tcInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, inf.cOrgao()));
    add(AddNode(T::tcTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(inf.tpAmb),
                QStringLiteral("Identificação do Ambiente")));

    // Autor: o documento informado ou o emitente da chave; nas séries de
    // emissão por pessoa física (910 a 969) o CPF guardado no campo de CNPJ,
    // menos nas manifestações do destinatário.
    QString autor = SomenteCaracteresCNPJCPF(inf.CNPJ);
    // An informed document wins; the key is consulted only when no usable character remains in
    // inf.CNPJ.
    if (autor.isEmpty()) {
        autor = ExtrairCNPJCPFChave(chave);
        const int serie = ExtrairSerieChave(chave);
        if (autor.size() == 11 && serie >= 910 && serie <= 969 && Manifestacao(inf.tpEvento))
            autor = chave.mid(6, 14);
    }
    // Read again at this level because the check below also applies to an author that was
    // informed, not only to one taken from the key.
    const int serie = ExtrairSerieChave(chave);
    // A CPF kept in a 14-character field has three filler characters in front: 14 - 3 = 11.
    // Dropping them makes the size test below choose the CPF element.
    if (autor.size() == 14 && serie >= 910 && serie <= 969 && !Manifestacao(inf.tpEvento)) autor = autor.mid(3);
    // Length alone picks the element: 14 characters go to CNPJ, and anything else, an empty text
    // included, goes to CPF.
    if (autor.size() == 14) {
        add(AddNode(T::tcTexto, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, autor, DSC_CNPJ));
        // The validators return an error text, so an empty result means the number passed.
        if (!ValidarCNPJ(autor).isEmpty())
            AdicionarAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), ERR_MSG_INVALIDO, DSC_CNPJ);
    } else {
        add(AddNode(T::tcTexto, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, autor, QStringLiteral("CPF")));
        if (!ValidarCPF(autor).isEmpty())
            AdicionarAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), ERR_MSG_INVALIDO, QStringLiteral("CPF"));
    }

    add(AddNode(T::tcTexto, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, inf.chNFe,
                QStringLiteral("Chave do DFe")));
    if (!ChaveAcessoValida(inf.chNFe))
        AdicionarAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QStringLiteral("Chave de NF-e inválida"));

    // The offset comes from the state of cOrgao, not from the machine's own zone. SetcOrgao or its
    // equivalent must therefore have happened before generation.
    add(AddNode(T::tcTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
                DataHoraComFuso(inf.dhEvento, CodigoIBGEParaUF(inf.cOrgao()))));
    // The same codigo that went into the Id is written here, which keeps the two in agreement.
    add(AddNode(T::tcInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, codigo));
    add(AddNode(T::tcInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, inf.nSeqEvento));
    add(AddNode(T::tcTexto, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao));

    // Estes eventos guardam os acentos; a opção fica desligada para o resto
    // do documento, até o dono copiar as configurações de novo.
    if (inf.tpEvento == TDoxTipoEvento::teAtorInteressadoNFe || inf.tpEvento == TDoxTipoEvento::teCancConcFinanceira
        || EventoReformaTributaria(inf.tpEvento))
        Opcoes().RetirarAcentos = false;

    // Created after the accent option is settled, because the detail texts are the ones that must
    // keep their accents.
    auto det = CreateElement(QStringLiteral("detEvento"));
    det->SetAttribute(QStringLiteral("versao"), Versao);
    // Plain pointer kept for filling the element; ownership stays in det until it is moved into
    // infEvento.
    TDoxXmlNode* detEvento = det.get();
    if (detEvento) {
        GerarDetEvento(detEvento, inf);
        // An event type with no branch in GerarDetEvento adds no children, so the element is
        // dropped and infEvento ends at verEvento.
        if (detEvento->Children().Count() > 0) infEvento->AppendChild(std::move(det));
    }

    // The signature sits beside infEvento, not inside it. An empty URI marks an event not signed
    // yet, which is written without the element.
    if (!item.signature.URI.isEmpty()) evento->AppendChild(GerarSignature(item.signature));
    return evento;
}

// Fills detEvento according to the event type. The small lambdas hold the fields several types
// share, taking the field id as a parameter because it changes between types. Within a case the
// call order is the element order, and each new type needs its own case or must be recognised by
// EventoReformaTributaria.
void TEventoNFe::GerarDetEvento(TDoxXmlNode* det, TInfEvento& inf)
{
    using E = TDoxTipoEvento;
    TDetEvento& d = inf.detEvento;
    auto add = [det](std::unique_ptr<TDoxXmlNode> n) { return det->AppendChild(std::move(n)); };
    // Shortcut for text fields, used for dates too because they arrive already formatted with
    // their offset.
    auto texto = [this](const char* id, const char* tag, int min, int max, int oc, const QString& valor,
                        const QString& descricao = QString()) {
        return AddNode(T::tcTexto, QLatin1String(id), QLatin1String(tag), min, max, oc, valor, descricao);
    };
    auto descricao = [&](const char* id) {
        add(texto(id, "descEvento", 4, 60, 1, inf.DescEvento()));
    };
    auto orgaoAutor = [&](const char* id) {
        add(AddNode(T::tcInteiro, QLatin1String(id), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor));
    };
    // With fixo true the author type is written as "1" whatever d.tpAutor holds; with false the
    // field is converted. Only the interested-actor event here passes false.
    auto tipoAutor = [&](const char* id, bool fixo) {
        add(texto(id, "tpAutor", 1, 1, 1, fixo ? QStringLiteral("1") : tpAutorToStr(d.tpAutor)));
    };
    auto versaoAplic = [&](const char* id) { add(texto(id, "verAplic", 1, 20, 1, d.verAplic)); };
    // The limit itself is accepted: with a maximum of 990, a list of 990 is silent and 991 adds an
    // alert. Nothing is removed from the list.
    auto ocorrencias = [this](int quantidade, int maximo, const QString& tag) {
        if (quantidade > maximo)
            AdicionarAlerta(QStringLiteral("#1"), tag, kMsgOcorrencias + QString::number(maximo));
    };
    // State of the authoring body, used for the offsets in the EPEC and delivery receipt events.
    // The failed-delivery event uses d.UF instead.
    const QString ufAutor = CodigoIBGEParaUF(d.cOrgaoAutor);

    switch (inf.tpEvento) {
    case E::teCCe:
        descricao("HP19");
        add(texto("HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao));
        add(texto("HP20a", "xCondUso", 1, 5000, 1, d.xCondUso()));
        break;
    case E::teCancelamento:
        descricao("HP19");
        add(texto("HP20", "nProt", 15, 17, 1, d.nProt));
        add(texto("HP21", "xJust", 15, 255, 1, d.xJust));
        break;
    case E::teManifDestConfirmacao:
    // Confirmation and awareness share a branch because they carry nothing beyond the description.
    case E::teManifDestCiencia:
        descricao("HP19");
        break;
    case E::teManifDestDesconhecimento:
        descricao("HP19");
        // The occurrence argument is 0 here and 1 in the next case: the justification is optional
        // when the operation is unknown and required when it did not take place.
        add(texto("HP20", "xJust", 15, 255, 0, d.xJust));
        break;
    case E::teManifDestOperNaoRealizada:
        descricao("HP19");
        add(texto("HP20", "xJust", 15, 255, 1, d.xJust));
        break;
    case E::teEPECNFe: {
        descricao("HP19");
        orgaoAutor("HP20");
        tipoAutor("HP21", true);
        versaoAplic("HP22");
        add(texto("HP23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi, ufAutor)));
        add(texto("HP24", "tpNF", 1, 1, 1, TipoNFeToStr(d.tpNF)));
        add(texto("HP25", "IE", 2, 14, 1, d.IE));

        // Chooses one identification for the recipient. A foreign id or state "EX" settles it and
        // returns early, so no CNPJ or CPF is written beside it; otherwise 14 characters mean CNPJ
        // and the rest goes to CPF.
        auto documentoDest = [&](TDoxXmlNode* dest) {
            auto addDest = [dest](std::unique_ptr<TDoxXmlNode> n) { dest->AppendChild(std::move(n)); };
            if (!d.dest.idEstrangeiro.isEmpty() || d.dest.UF == QLatin1String("EX")) {
                addDest(texto("HP30", "idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro));
                return;
            }
            const QString doc = SomenteCaracteresCNPJCPF(d.dest.CNPJCPF);
            if (doc.size() == 14) {
                addDest(texto("HP28", "CNPJ", 14, 14, 1, doc, DSC_CNPJ));
                if (!ValidarCNPJ(doc).isEmpty())
                    AdicionarAlerta(QStringLiteral("HP28"), QStringLiteral("CNPJ"), ERR_MSG_INVALIDO, DSC_CNPJ);
            } else {
                addDest(texto("HP29", "CPF", 11, 11, 1, doc, QStringLiteral("CPF")));
                if (!ValidarCPF(doc).isEmpty())
                    AdicionarAlerta(QStringLiteral("HP29"), QStringLiteral("CPF"), ERR_MSG_INVALIDO,
                                    QStringLiteral("CPF"));
            }
        };
        // The parent is a parameter because the totals sit inside dest for model 55 and directly
        // in detEvento otherwise. comST adds vST, which is written for model 55 only.
        auto valores = [&](TDoxXmlNode* pai, bool comST) {
            pai->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("HP32"), QStringLiteral("vNF"), 1, 15, 1,
                                     TextoMoeda(d.vNF), QStringLiteral("Valor Total do DF-e")));
            pai->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("HP33"), QStringLiteral("vICMS"), 1, 15, 1,
                                     TextoMoeda(d.vICMS), QStringLiteral("Valor do ICMS")));
            if (comST)
                pai->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("HP34"), QStringLiteral("vST"), 1, 15, 1,
                                         TextoMoeda(d.vST),
                                         QStringLiteral("Valor TOTAL Icms substituição Tributária")));
        };

        // The model occupies two digits after 2 of state, 4 of year and month and 14 of document:
        // 2 + 4 + 14 = 20, counted from zero. The prefix has to go first or the position would be
        // wrong. A key too short gives an empty text and takes the else branch.
        const QString modelo = RetirarPrefixoChave(inf.chNFe).mid(20, 2);
        if (modelo == QLatin1String("55")) {
            TDoxXmlNode* dest = det->AddChild(QStringLiteral("dest"));
            dest->AppendChild(texto("HP27", "UF", 2, 2, 1, d.dest.UF));
            documentoDest(dest);
            dest->AppendChild(texto("HP31", "IE", 2, 14, 0, d.dest.IE));
            valores(dest, true);
        } else {
            // For other models the recipient is optional: the group appears only with a state plus
            // a document or foreign id. A state alone writes no dest.
            if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty())) {
                TDoxXmlNode* dest = det->AddChild(QStringLiteral("dest"));
                dest->AppendChild(texto("HP27", "UF", 2, 2, 1, d.dest.UF));
                documentoDest(dest);
            }
            valores(det, false);
        }
        break;
    }
    case E::tePedProrrog1:
    case E::tePedProrrog2:
        descricao("HP19");
        add(texto("HP20", "nProt", 15, 17, 1, d.nProt));
        for (const auto& ip : d.itemPedido) {
            TDoxXmlNode* item = det->AddChild(QStringLiteral("itemPedido"));
            // The item number is an attribute and only the quantity is a child element.
            item->SetAttribute(QStringLiteral("numItem"), QString::number(ip.numItem));
            item->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("HP22"), QStringLiteral("qtdeItem"), 1, 15, 1,
                                      TextoMoeda(ip.qtdeItem)));
        }
        ocorrencias(d.itemPedido.Count(), 990, QStringLiteral("itemPedido"));
        break;
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
        descricao("HP19");
        // Exactly 54 characters, the length of the Id that GerarEvento builds, since it refers to
        // an earlier request by its Id.
        add(texto("HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado));
        add(texto("HP21", "nProt", 15, 17, 1, d.nProt));
        break;
    case E::teCancSubst:
        descricao("HP19");
        orgaoAutor("HP20");
        tipoAutor("HP21", true);
        versaoAplic("HP22");
        add(texto("HP23", "nProt", 15, 17, 1, d.nProt));
        add(texto("HP24", "xJust", 15, 255, 1, d.xJust));
        add(texto("HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, QStringLiteral("Chave do DFe")));
        // The referenced key gets its own check; the one in GerarEvento covers only the event's
        // main key.
        if (!ChaveAcessoValida(d.chNFeRef))
            AdicionarAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"),
                            QStringLiteral("Chave de NF-e Refenciada inválida"));
        break;
    case E::teComprEntregaNFe:
        descricao("HP19");
        orgaoAutor("HP20");
        tipoAutor("HP21", true);
        versaoAplic("HP22");
        add(texto("HP23", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, ufAutor),
                  QStringLiteral("Data de emissão")));
        add(texto("HP24", "nDoc", 2, 20, 1, d.nDoc));
        add(texto("HP25", "xNome", 2, 60, 1, d.xNome));
        // Longitude allows one character more than latitude because it can have three whole
        // digits: "-23.550520" has 10 characters and "-123.456789" has 11.
        add(AddNode(T::tcDecimal6, QStringLiteral("HP26"), QStringLiteral("latGPS"), 1, 10, 0, d.latGPS));
        add(AddNode(T::tcDecimal6, QStringLiteral("HP27"), QStringLiteral("longGPS"), 1, 11, 0, d.longGPS));
        add(texto("HP28", "hashComprovante", 28, 28, 1, d.hashComprovante));
        add(texto("HP29", "dhHashComprovante", 25, 25, 1, DataHoraComFuso(d.dhHashComprovante, ufAutor),
                  QStringLiteral("Data de emissão")));
        break;
    case E::teCancComprEntregaNFe:
        descricao("HP19");
        orgaoAutor("HP20");
        tipoAutor("HP21", true);
        versaoAplic("HP22");
        add(texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento));
        break;
    case E::teAtorInteressadoNFe:
        descricao("HP19");
        orgaoAutor("HP20");
        tipoAutor("HP21", false);
        versaoAplic("HP22");
        for (const auto& aut : d.autXML) {
            TDoxXmlNode* autXML = det->AddChild(QStringLiteral("autXML"));
            // The helper receives two field ids because the single document of the group may be a
            // CNPJ or a CPF.
            autXML->AppendChild(AddNodeCNPJCPF(QStringLiteral("HP24"), QStringLiteral("HP25"), aut.CNPJCPF, true, true));
        }
        ocorrencias(d.autXML.Count(), 1, QStringLiteral("autXML"));
        add(texto("HP27", "tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao)));
        // The usage condition accompanies a granted permission only, and it is the fixed text
        // above, not d.xCondUso() as in the correction letter.
        if (d.tpAutorizacao == TAutorizacao::taPermite) add(texto("HP28", "xCondUso", 1, 255, 1, kCondUsoAtor));
        break;
    case E::teInsucessoEntregaNFe:
        descricao("HP19");
        orgaoAutor("P20");
        versaoAplic("P21");
        add(texto("P30", "dhTentativaEntrega", 1, 50, 1, DataHoraComFuso(d.dhTentativaEntrega, d.UF)));
        add(AddNode(T::tcInteiro, QStringLiteral("P31"), QStringLiteral("nTentativa"), 3, 3, 0, d.nTentativa));
        add(texto("P32", "tpMotivo", 1, 1, 1, tpMotivoToStr(d.tpMotivo)));
        // The free-text reason is written just for tmOutro; for the other reasons a filled
        // xJustMotivo is ignored.
        if (d.tpMotivo == TtpMotivo::tmOutro) add(texto("P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo));
        add(AddNode(T::tcDecimal6, QStringLiteral("P34"), QStringLiteral("latGPS"), 1, 10, 0, d.latGPS));
        add(AddNode(T::tcDecimal6, QStringLiteral("P35"), QStringLiteral("longGPS"), 1, 11, 0, d.longGPS));
        add(texto("P36", "hashTentativaEntrega", 20, 20, 1, d.hashTentativaEntrega));
        add(texto("P37", "dhHashTentativaEntrega", 25, 25, 0, DataHoraComFuso(d.dhHashTentativaEntrega, d.UF)));
        break;
    case E::teCancInsucessoEntregaNFe:
        descricao("HP19");
        orgaoAutor("P20");
        versaoAplic("P21");
        add(texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento));
        break;
    case E::teConcFinanceira:
        descricao("P19");
        versaoAplic("P20");
        for (const auto& p : d.detPag) {
            TDoxXmlNode* pag = det->AddChild(QStringLiteral("detPag"));
            auto addPag = [pag](std::unique_ptr<TDoxXmlNode> n) { pag->AppendChild(std::move(n)); };
            addPag(texto("P22", "indPag", 1, 1, 0, IndicadorPagamentoToStrPcn(p.indPag),
                         QStringLiteral("Indicador da forma de pagamento")));
            addPag(texto("P23", "tPag", 2, 2, 1, tPagToStr(p.tPag), QStringLiteral("Forma de Pagamento")));
            addPag(texto("P24", "xPag", 2, 60, 0, p.xPag, QStringLiteral("Descrição da forma de Pagamento")));
            addPag(AddNode(T::tcDecimal2, QStringLiteral("P25"), QStringLiteral("vPag"), 1, 15, 1, TextoMoeda(p.vPag),
                           QStringLiteral("Valor do Pagamento")));
            addPag(AddNode(T::tcData, QStringLiteral("P26"), QStringLiteral("dPag"), 10, 10, 1, p.dPag,
                           QStringLiteral("Data de pagamento do Documento de Arrecadação")));
            // Either field opens the payer group, and then both are written. The institution, card
            // brand and authorisation live inside this block, so filling only cAut, for instance,
            // writes none of them.
            if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
                addPag(texto("P28", "CNPJPag", 14, 14, 1, p.CNPJPag, QStringLiteral("CNPJ Transacional do Pagamento")));
                addPag(texto("P29", "UFPag", 2, 2, 1, p.UFPag,
                             QStringLiteral("UF do CNPJ do estabelecimento onde o pagamento foi "
                                            "processado/transacionado/recebido")));
                addPag(texto("P30", "CNPJIF", 14, 14, 0, p.CNPJIF,
                             QStringLiteral("CNPJ da instituição financeira, de pagamento, adquirente ou "
                                            "subadquirente.")));
                addPag(texto("P31", "tBand", 2, 2, 0, tBandToStr(p.tBand),
                             QStringLiteral("Bandeira da Operadora de Cartão")));
                addPag(texto("P32", "cAut", 1, 128, 0, p.cAut, QStringLiteral("Número da Autorização")));
            }
            // Tested apart from the payer group: a payment may carry either group, both or
            // neither.
            if (!p.CNPJReceb.isEmpty() || !p.UFReceb.isEmpty()) {
                addPag(texto("P28", "CNPJReceb", 14, 14, 1, p.CNPJReceb,
                             QStringLiteral("CNPJ do beneficiário do pagamento")));
                addPag(texto("P29", "UFReceb", 2, 2, 1, p.UFReceb,
                             QStringLiteral("UF do CNPJ do estabelecimento beneficiário do pagamento.")));
            }
        }
        ocorrencias(d.detPag.Count(), 100, QStringLiteral("detPag"));
        break;
    case E::teCancConcFinanceira:
        descricao("P19");
        versaoAplic("P22");
        add(texto("P23", "nProtEvento", 15, 17, 1, d.nProtEvento));
        break;
    case E::teCancGenerico:
        descricao("HP19");
        orgaoAutor("HP20");
        versaoAplic("P21");
        // The six-character code of the event being cancelled, followed by that event's protocol.
        // The pair is what tells this generic cancellation which event it refers to.
        add(texto("HP22", "tpEventoAut", 6, 6, 1, d.tpEventoAut));
        add(texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento));
        break;
    default:
        // A type that is neither listed above nor a tax reform event adds nothing, which makes
        // GerarEvento leave out detEvento.
        if (EventoReformaTributaria(inf.tpEvento)) GerarDetEventoReforma(det, inf);
        break;
    }
}

// ---------------------------------------------------------------------------
// Eventos da reforma tributária

namespace {

// Identificadores de um formato de item: valores do item e do estoque.
struct TIdsItem {
    // These hold field ids for AddNode, not amounts. The brace lists below fill them by position,
    // so {"P24", "P25", "P28", "P29"} means vIBS, vCBS, quantity and unit; reordering the members
    // would silently swap them.
    const char* vIBS;
    const char* vCBS;
    const char* quantidade;
    const char* unidade;
};

} // namespace

// Writes four header fields common to the tax reform events and then the body for the type. Most
// bodies are lists of items, each in a group with an nItem attribute; GerarDetEvento calls this
// after checking that the type belongs here.
void TEventoNFe::GerarDetEventoReforma(TDoxXmlNode* det, TInfEvento& inf)
{
    using E = TDoxTipoEvento;
    TDetEvento& d = inf.detEvento;
    // Picks between the HP and P ids for two header fields. Only the id argument changes, the
    // element names stay the same. A type added to the switch but not listed here gets the P ids.
    const bool cabecalhoA = inf.tpEvento == E::tePagIntegLibCredPresAdq || inf.tpEvento == E::teSolicApropCredPres
        || inf.tpEvento == E::teDestItemConsPessoal || inf.tpEvento == E::tePerecPerdaRouboFurtoTranspContratAqu
        || inf.tpEvento == E::teAceiteDebitoApuracaoNotaCredito || inf.tpEvento == E::teImobilizacaoItem
        || inf.tpEvento == E::teSolicApropCredCombustivel || inf.tpEvento == E::teSolicApropCredBensServicos;

    auto add = [det](std::unique_ptr<TDoxXmlNode> n) { return det->AppendChild(std::move(n)); };
    add(AddNode(T::tcTexto, QStringLiteral("P19"), QStringLiteral("descEvento"), 4, 60, 1, inf.DescEvento()));
    add(AddNode(T::tcInteiro, cabecalhoA ? QStringLiteral("HP20") : QStringLiteral("P20"), QStringLiteral("cOrgaoAutor"),
                1, 2, 1, d.cOrgaoAutor));
    add(AddNode(T::tcTexto, cabecalhoA ? QStringLiteral("HP21") : QStringLiteral("P21"), QStringLiteral("tpAutor"), 1,
                1, 1, tpAutorToStr(d.tpAutor)));
    add(AddNode(T::tcTexto, QStringLiteral("P22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic));

    auto valor = [this](TDoxXmlNode* pai, const char* id, const char* tag, double v) {
        pai->AppendChild(AddNode(T::tcDecimal2, QLatin1String(id), QLatin1String(tag), 1, 15, 1, v));
    };
    // Quantities use the four-decimal type, where amounts use two. The maximum length is a
    // parameter because one event takes 14 and the others 15.
    auto quantidade = [this](TDoxXmlNode* pai, const char* id, const char* tag, int max, double v) {
        pai->AppendChild(AddNode(T::tcDecimal4, QLatin1String(id), QLatin1String(tag), 1, max, 1, v));
    };
    auto unidade = [this](TDoxXmlNode* pai, const char* id, const char* tag, const QString& v) {
        pai->AppendChild(AddNode(T::tcTexto, QLatin1String(id), QLatin1String(tag), 1, 6, 1, v));
    };
    // The group is attached to detEvento as soon as it is created, so the returned pointer is only
    // for filling it and must not be freed.
    auto grupo = [det](const QString& nome, int nItem) {
        TDoxXmlNode* g = det->AddChild(nome);
        g->SetAttribute(QStringLiteral("nItem"), QString::number(nItem));
        return g;
    };
    auto ocorrencias = [this](int quantidade, const QString& tag) {
        if (quantidade > 990)
            AdicionarAlerta(QStringLiteral("#1"), tag, kMsgOcorrencias + QStringLiteral("990"));
    };
    // Itens com vIBS, vCBS e um controle de estoque de quantidade e unidade.
    auto itensEstoque = [&](const auto& lista, const QString& elemento, const QString& tagAlerta, const TIdsItem& ids,
                            const char* tagQtd, const char* tagUnid, int maxQtd, auto qtd, auto unid) {
        // The same steps serve lists of different item types. Because the stock fields have a
        // different name in each type, the caller passes qtd and unid, two small functions that
        // fetch them from the item.
        for (const auto& item : lista) {
            TDoxXmlNode* g = grupo(elemento, item.nItem);
            valor(g, ids.vIBS, "vIBS", item.vIBS);
            valor(g, ids.vCBS, "vCBS", item.vCBS);
            TDoxXmlNode* ce = g->AddChild(QStringLiteral("gControleEstoque"));
            quantidade(ce, ids.quantidade, tagQtd, maxQtd, qtd(item));
            unidade(ce, ids.unidade, tagUnid, unid(item));
        }
        ocorrencias(lista.Count(), tagAlerta);
    };
    // Two id sets for the same layout: the first for the purchaser-side groups, the second for the
    // free trade zone import.
    const TIdsItem idsHP{"HP25", "HP26", "HP28", "HP29"};
    const TIdsItem idsP{"P25", "P26", "P28", "P29"};

    switch (inf.tpEvento) {
    case E::tePagIntegLibCredPresAdq:
        add(AddNode(T::tcTexto, QStringLiteral("P23"), QStringLiteral("indQuitacao"), 1, 1, 1, QStringLiteral("1")));
        break;
    case E::teImporALCZFM:
        // The list is gConsumoZFM but the element is gConsumo, the same name the personal
        // consumption event uses for its own list. The event type decides which of the two lists
        // is read.
        itensEstoque(d.gConsumoZFM, QStringLiteral("gConsumo"), QStringLiteral("gConsumo"), idsP, "qtde", "unidade", 15,
                     [](const auto& i) { return i.gControleEstoque.qtde; },
                     [](const auto& i) { return i.gControleEstoque.unidade; });
        break;
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        // Written out by hand because vIBS and vCBS appear twice: once for the item and again
        // inside gControleEstoque, after quantity and unit. itensEstoque writes them only once.
        for (const auto& item : d.gPerecimentoForn) {
            TDoxXmlNode* g = grupo(QStringLiteral("gPerecimento"), item.nItem);
            valor(g, "P25", "vIBS", item.vIBS);
            valor(g, "P26", "vCBS", item.vCBS);
            TDoxXmlNode* ce = g->AddChild(QStringLiteral("gControleEstoque"));
            quantidade(ce, "P28", "qPerecimento", 15, item.gControleEstoque.qPerecimento);
            unidade(ce, "P29", "uPerecimento", item.gControleEstoque.uPerecimento);
            valor(ce, "P31", "vIBS", item.gControleEstoque.vIBS);
            valor(ce, "P32", "vCBS", item.gControleEstoque.vCBS);
        }
        ocorrencias(d.gPerecimentoForn.Count(), QStringLiteral("gPerecimento"));
        break;
    case E::teFornecNaoRealizPagAntec:
        itensEstoque(d.gItemNaoFornecido, QStringLiteral("gItemNaoFornecido"), QStringLiteral("gItemNaoFornecido"),
                     TIdsItem{"P24", "P25", "P28", "P29"}, "qNaoFornecida", "uNaoFornecida", 14,
                     [](const auto& i) { return i.gControleEstoque.qNaoFornecida; },
                     [](const auto& i) { return i.gControleEstoque.uNaoFornecida; });
        break;
    case E::teSolicApropCredPres:
        for (const auto& item : d.gCredPres) {
            TDoxXmlNode* g = grupo(QStringLiteral("gCredPresOper"), item.nItem);
            valor(g, "HP22", "vBCCredPres", item.vBCCredPres);
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("P25a"), QStringLiteral("cCredPres"), 1, 2, 1,
                                   cCredPresToStr(item.cCredPres)));
            // Writes one credit group with its rate and amount. Both the IBS and the CBS group are
            // written for each item, with no test for zero values.
            auto credito = [&](const char* nome, const TgIBSgCBS_CredPres& c) {
                TDoxXmlNode* gc = g->AddChild(QLatin1String(nome));
                gc->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("HP28"), QStringLiteral("pCredPres"), 1, 7, 1,
                                        c.pCredPres));
                valor(gc, "HP29", "vCredPres", c.vCredPres);
            };
            credito("gIBSCredPres", item.gIBSCredPres);
            credito("gCBSCredPres", item.gCBSCredPres);
        }
        ocorrencias(d.gCredPres.Count(), QStringLiteral("gCredPres"));
        break;
    case E::teDestItemConsPessoal:
        // Cannot use itensEstoque because each item ends with a reference to another document: its
        // access key and the item number there. That inner nItem is an element, while the group's
        // own nItem is an attribute.
        for (const auto& item : d.gConsumo) {
            TDoxXmlNode* g = grupo(QStringLiteral("gConsumo"), item.nItem);
            valor(g, "HP25", "vIBS", item.vIBS);
            valor(g, "HP26", "vCBS", item.vCBS);
            TDoxXmlNode* ce = g->AddChild(QStringLiteral("gControleEstoque"));
            quantidade(ce, "HP28", "qConsumo", 15, item.gControleEstoque.qConsumo);
            unidade(ce, "HP29", "uConsumo", item.gControleEstoque.uConsumo);
            TDoxXmlNode* ref = g->AddChild(QStringLiteral("DFeReferenciado"));
            ref->AppendChild(AddNode(T::tcTexto, QStringLiteral("HP31"), QStringLiteral("chaveAcesso"), 1, 44, 1,
                                     item.DFeReferenciado.chaveAcesso));
            ref->AppendChild(AddNode(T::tcInteiro, QStringLiteral("HP32"), QStringLiteral("nItem"), 1, 3, 1,
                                     item.DFeReferenciado.nItem));
        }
        ocorrencias(d.gConsumo.Count(), QStringLiteral("gConsumo"));
        break;
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        itensEstoque(d.gPerecimento, QStringLiteral("gPerecimento"), QStringLiteral("gPerecimento"), idsHP,
                     "qPerecimento", "uPerecimento", 15,
                     [](const auto& i) { return i.gControleEstoque.qPerecimento; },
                     [](const auto& i) { return i.gControleEstoque.uPerecimento; });
        break;
    case E::teAceiteDebitoApuracaoNotaCredito:
        // The value is cast to a number here, so the numeric values behind indAceitacao are part
        // of the XML and must not be renumbered.
        add(AddNode(T::tcInteiro, QStringLiteral("P23"), QStringLiteral("indAceitacao"), 1, 2, 1,
                    int(d.indAceitacao)));
        break;
    case E::teImobilizacaoItem:
        itensEstoque(d.gImobilizacao, QStringLiteral("gImobilizacao"), QStringLiteral("gImobilizacao"), idsHP,
                     "qImobilizado", "uImobilizado", 15,
                     [](const auto& i) { return i.gControleEstoque.qImobilizado; },
                     [](const auto& i) { return i.gControleEstoque.uImobilizado; });
        break;
    case E::teSolicApropCredCombustivel:
        itensEstoque(d.gConsumoComb, QStringLiteral("gConsumoComb"), QStringLiteral("gConsumoComb"), idsHP, "qComb",
                     "uComb", 15, [](const auto& i) { return i.gControleEstoque.qComb; },
                     [](const auto& i) { return i.gControleEstoque.uComb; });
        break;
    case E::teSolicApropCredBensServicos:
        for (const auto& item : d.gCredito) {
            // These items carry only the two credits, with no stock control group.
            TDoxXmlNode* g = grupo(QStringLiteral("gCredito"), item.nItem);
            valor(g, "HP25", "vCredIBS", item.vCredIBS);
            valor(g, "HP26", "vCredCBS", item.vCredCBS);
        }
        ocorrencias(d.gCredito.Count(), QStringLiteral("gCredito"));
        break;
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        add(AddNode(T::tcTexto, QStringLiteral("P23"), QStringLiteral("indAceitacao"), 8, 8, 1,
                    IndAceitacaoToStr(d.indAceitacao)));
        break;
    case E::teAtualizacaoDataPrevisaoEntrega:
        add(AddNode(T::tcData, QStringLiteral("P23"), QStringLiteral("dPrevEntrega"), 10, 10, 1, d.dPrevEntrega));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Leitura de um evento

namespace {

// Copies the detail field by field from the reader's event to the collection's. Lists are appended
// with New(), so d must be a fresh detail; on a filled one the items would pile up. A field added
// to TDetEvento has to be added here too or it is lost on reading.
void CopiarDetalhe(const TDetEvento& o, TDetEvento& d, TDoxTipoEvento tipo)
{
    d.descEvento = o.descEvento;
    d.xCorrecao = o.xCorrecao;
    d.SetxCondUso(o.xCondUso());
    d.nProt = o.nProt;
    d.xJust = o.xJust;
    d.cOrgaoAutor = o.cOrgaoAutor;
    d.tpAutor = o.tpAutor;
    d.verAplic = o.verAplic;
    d.dhEmi = o.dhEmi;
    d.tpNF = o.tpNF;
    d.IE = o.IE;
    d.dest = o.dest;
    d.vNF = o.vNF;
    d.vICMS = o.vICMS;
    d.vST = o.vST;
    d.idPedidoCancelado = o.idPedidoCancelado;
    d.chNFeRef = o.chNFeRef;
    d.dhEntrega = o.dhEntrega;
    d.nDoc = o.nDoc;
    d.xNome = o.xNome;
    d.latGPS = o.latGPS;
    d.longGPS = o.longGPS;
    d.hashComprovante = o.hashComprovante;
    d.dhHashComprovante = o.dhHashComprovante;
    d.nProtEvento = o.nProtEvento;
    d.tpAutorizacao = o.tpAutorizacao;
    d.dhTentativaEntrega = o.dhTentativaEntrega;
    d.nTentativa = o.nTentativa;
    d.tpMotivo = o.tpMotivo;
    d.xJustMotivo = o.xJustMotivo;
    d.hashTentativaEntrega = o.hashTentativaEntrega;
    d.dhHashTentativaEntrega = o.dhHashTentativaEntrega;
    d.UF = o.UF;

    // New() adds an element to the list and returns a reference, to which the source item is then
    // assigned.
    for (const auto& ip : o.itemPedido) d.itemPedido.New() = ip;
    for (const auto& p : o.detPag) d.detPag.New() = p;
    // Only the first entry is taken, in line with the writer's limit of one autXML; the count test
    // avoids indexing an empty list.
    if (o.autXML.Count() > 0) d.autXML.New() = o.autXML.Items(0);

    using E = TDoxTipoEvento;
    // These few fields are copied only for the event types that use them; for the rest the
    // destination keeps its initial value.
    switch (tipo) {
    case E::teCancGenerico:
        d.tpEventoAut = o.tpEventoAut;
        d.nProtEvento = o.nProtEvento;
        break;
    case E::teAceiteDebitoApuracaoNotaCredito:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        d.indAceitacao = o.indAceitacao;
        break;
    case E::teAtualizacaoDataPrevisaoEntrega:
        d.dPrevEntrega = o.dPrevEntrega;
        break;
    default:
        break;
    }
    // No type test is needed for the item lists: one the event did not have is empty and its loop
    // copies nothing.
    for (const auto& i : o.gCredPres) d.gCredPres.New() = i;
    for (const auto& i : o.gConsumo) d.gConsumo.New() = i;
    for (const auto& i : o.gConsumoZFM) d.gConsumoZFM.New() = i;
    for (const auto& i : o.gPerecimento) d.gPerecimento.New() = i;
    for (const auto& i : o.gPerecimentoForn) d.gPerecimentoForn.New() = i;
    for (const auto& i : o.gImobilizacao) d.gImobilizacao.New() = i;
    for (const auto& i : o.gConsumoComb) d.gConsumoComb.New() = i;
    for (const auto& i : o.gCredito) d.gCredito.New() = i;
    for (const auto& i : o.gItemNaoFornecido) d.gItemNaoFornecido.New() = i;
}

} // namespace

// Parses the XML with TRetEventoNFe and copies the result into a new item. Each call adds one, so
// reading two events leaves two; clearing Evento beforehand is up to the caller.
bool TEventoNFe::LerXMLFromString(const QString& xml)
{
    TRetEventoNFe leitor;
    leitor.XmlRetorno = xml;
    // The outcome is kept and returned at the end. When parsing fails the item is still added,
    // with the original text in XML and whatever the reader managed to fill, so a false result
    // does not mean Evento is unchanged.
    const bool ok = leitor.LerXml();

    TInfEventoCollectionItem& item = Evento.New();
    item.XML = xml;

    const TInfEvento& o = leitor.InfEvento;
    TInfEvento& inf = item.InfEvento;
    inf.Id = o.Id;
    inf.SetcOrgao(o.cOrgao());
    inf.tpAmb = o.tpAmb;
    inf.CNPJ = o.CNPJ;
    inf.chNFe = o.chNFe;
    inf.dhEvento = o.dhEvento;
    inf.tpEvento = o.tpEvento;
    inf.nSeqEvento = o.nSeqEvento;
    inf.verEvento = o.verEvento;
    // The type goes as a separate argument because the destination's event type sits outside the
    // detail and some fields depend on it.
    CopiarDetalhe(o.detEvento, inf.detEvento, o.tpEvento);

    // With the URI copied, a later GerarXml writes this signature out again, since a filled URI is
    // its test. The signature values are carried over as read, not recomputed.
    item.signature.URI = leitor.signature.URI;
    item.signature.DigestValue = leitor.signature.DigestValue;
    item.signature.SignatureValue = leitor.signature.SignatureValue;
    item.signature.X509Certificate = leitor.signature.X509Certificate;

    // A request without a reply is normal and leaves RetInfEvento as created. When there are
    // several replies, only the first is used.
    if (leitor.retEvento.Count() > 0) {
        const TRetInfEvento& r = leitor.retEvento.Items(0).RetInfEvento;
        TRetInfEvento& ri = item.RetInfEvento;
        ri.Id = r.Id;
        ri.tpAmb = r.tpAmb;
        ri.verAplic = r.verAplic;
        ri.cOrgao = r.cOrgao;
        ri.cStat = r.cStat;
        ri.xMotivo = r.xMotivo;
        ri.chNFe = r.chNFe;
        ri.tpEvento = r.tpEvento;
        ri.xEvento = r.xEvento;
        ri.nSeqEvento = r.nSeqEvento;
        ri.CNPJDest = r.CNPJDest;
        ri.emailDest = r.emailDest;
        ri.cOrgaoAutor = r.cOrgaoAutor;
        ri.dhRegEvento = r.dhRegEvento;
        ri.nProt = r.nProt;
        // The reply keeps its own XML, apart from the full input text stored in item.XML.
        ri.XML = r.XML;
    }
    return ok;
}
