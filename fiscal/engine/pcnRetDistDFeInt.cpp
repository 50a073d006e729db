/*
 * Reads a distribution reply, whose batch carries documents as base64 of gzip. LerXml reads the
 * header and passes each docZip to LerDocZip, which decodes, decompresses and converts it to text,
 * then calls LerDocumento to pick a reader by root name. The XML member is shared state: it first
 * holds the reply and is then overwritten by each decoded document, and the readers take the text
 * from it. One size budget runs through the whole batch. A refused document records its reason in
 * its item and the batch goes on; a used-up budget ends the batch. File names are built last, from
 * the fields just read.
 */
#include "fiscal/engine/pcnRetDistDFeInt.h"

#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnLeituraDFe.h"
#include "platform/DocumentosBR.h"

#include <zlib.h>

using namespace DoxDFeLeitura;

namespace {

const QString DeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// Um documento distribuído tem poucos kB (a NF-e mais longa não chega a 1 MB).
// O limite vale para a resposta inteira: a soma do que os documentos de um lote
// viram ao ser descompactados. Sem ele, uma resposta de poucas centenas de kB
// feita de gzip muito comprimidos ocuparia gigabytes de memória.
constexpr qsizetype LimiteDescompactado = 64 * 1024 * 1024;

// Blanks before the declaration are ignored only for the test. A second declaration would make the
// XML malformed, so text that has one is returned unchanged.
QString ComDeclaracao(const QString& texto)
{
    return texto.trimmed().startsWith(QStringLiteral("<?xml")) ? texto : DeclaracaoUTF8 + texto;
}

// The success flag is dropped; callers get only what the conversion returns.
TDoxTipoEvento EventoDoTipo(const QString& codigo, const QString& tipoDFe)
{
    bool ok = false;
    return StrToTpEventoDFe(ok, codigo, tipoDFe);
}

// Falha de leitura de um documento do lote (o motivo fica no item).
struct EFalhaLote {};
// O lote passou do limite da resposta: a leitura para antes do documento
// (a próxima busca começa nele, com o limite inteiro).
struct EFimDoLote {};

} // namespace

// With no limit given, the output is capped at 64 * 1024 * 1024 = 67108864 bytes.
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida)
{
    return DescompactarGZip(dados, saida, LimiteDescompactado);
}

// For callers that need only success or failure and not whether the size was the reason.
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida, qsizetype limite)
{
    bool passou = false;
    return DescompactarGZip(dados, saida, limite, passou);
}

// Inflates in blocks of 16384 bytes so that the size can be checked while the output grows. On
// success saida holds the whole output; on failure it is empty. passouDoLimite becomes true only
// when the output really exceeded the limit, which lets the caller tell a large document from a
// damaged one.
bool DescompactarGZip(const QByteArray& dados, QByteArray& saida, qsizetype limite, bool& passouDoLimite)
{
    passouDoLimite = false;
    saida.clear();
    // A limit of zero or less fails with passouDoLimite still false, so a caller whose budget may
    // run out has to test for that itself.
    if (limite <= 0) return false;
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of the zlib
    // ones.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    zs.avail_in = uInt(dados.size());
    char bloco[16384];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(bloco);
        zs.avail_out = sizeof(bloco);
        r = inflate(&zs, Z_NO_FLUSH);
        // Damaged data lands here, and so does Z_BUF_ERROR, which inflate returns when it can make
        // no progress. From inflateInit2 on, each exit must call inflateEnd or the zlib state
        // leaks.
        if (r != Z_OK && r != Z_STREAM_END) {
            inflateEnd(&zs);
            saida.clear();
            return false;
        }
        // avail_out is what inflate left unused of the block, so the difference is what it
        // produced in this round.
        const qsizetype n = qsizetype(sizeof(bloco) - zs.avail_out);
        if (n == 0 && r == Z_OK && zs.avail_in == 0) {
            // Dados truncados: acabou a entrada antes do fim do gzip.
            inflateEnd(&zs);
            saida.clear();
            return false;
        }
        saida.append(bloco, n);
        // Checked after each block, so saida goes past the limit by at most one block. With a
        // limit of 20000 the first full block (16384) passes and the second (32768) stops the
        // reading. An output of exactly the limit is accepted.
        if (saida.size() > limite) {
            inflateEnd(&zs);
            saida.clear();
            passouDoLimite = true;
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// Produces the gzip format that DescompactarGZip reads. Empty input still gives a valid gzip with
// header and trailer, so an empty result means failure.
QByteArray CompactarGZip(const QByteArray& dados)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    zs.avail_in = uInt(dados.size());
    QByteArray saida;
    char bloco[16384];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(bloco);
        zs.avail_out = sizeof(bloco);
        // The whole input is already available, so Z_FINISH is used from the first call and
        // repeated, with a fresh output block each time, until zlib reports the end of the stream.
        r = deflate(&zs, Z_FINISH);
        if (r == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            return QByteArray();
        }
        saida.append(bloco, qsizetype(sizeof(bloco) - zs.avail_out));
    }
    deflateEnd(&zs);
    return saida;
}

// Reads the header and then the batch. False can also mean that the batch stopped at the size
// limit: the documents before that point are in docZip and usable, and Falha names the NSU where
// it stopped. True does not mean that each document was read, since a refused one has its reason
// in its own Falha.
bool TRetDistDFeInt::LerXml()
{
    Falha.clear();
    // Counts the documents dealt with, refused ones included. Only the one that no longer fitted
    // in the limit is left out.
    Inteiros = 0;
    if (XmlRetorno.isEmpty()) return false;
    try {
        XML = XmlRetorno;
        TDoxXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = doc.Root();
        if (raiz) {
            versao = Atributo(raiz, QStringLiteral("versao"));
            tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
            verAplic = Texto(raiz, QStringLiteral("verAplic"));
            cStat = Inteiro(raiz, QStringLiteral("cStat"));
            xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
            dhResp = DataHora(raiz, QStringLiteral("dhResp"));
            ultNSU = Texto(raiz, QStringLiteral("ultNSU"));
            maxNSU = Texto(raiz, QStringLiteral("maxNSU"));

            if (const TDoxXmlNode* lote = Filho(raiz, QStringLiteral("loteDistDFeInt"))) {
                docZip.Clear();
                // Um documento por vez: cada um é descompactado, lido e guardado
                // antes do próximo, e o que sobra do limite da resposta é o
                // limite do documento seguinte.
                qsizetype restante = LimiteResposta;
                for (const TDoxXmlNode* dz : Filhos(lote, QStringLiteral("docZip"))) {
                    TdocZipCollectionItem& item = docZip.New();
                    item.NSU = Atributo(dz, QStringLiteral("NSU"));
                    // Counted before the reading and taken back if the batch ends at this
                    // document. If the fourth one does not fit, Inteiros is 3 while docZip holds 4
                    // items, the last with its NSU and raw content but no XML.
                    ++Inteiros;
                    // O documento que não pode ser lido fica com o motivo, e
                    // o lote segue: um documento ruim não para a fila.
                    try {
                        // EFalhaLote arrives with item.Falha already filled, so its handler is
                        // empty. It has to stay before the catch-all, which would replace the
                        // specific reason with the general one.
                        LerDocZip(dz, item, restante);
                    } catch (const EFimDoLote&) {
                        --Inteiros;
                        Falha = QStringLiteral("Os documentos do lote passam do tamanho aceito para uma resposta a "
                                               "partir do NSU %1.")
                                    .arg(item.NSU);
                        return false;
                    } catch (const EFalhaLote&) {
                    } catch (const std::exception& e) {
                        item.Falha = QStringLiteral("o documento não pôde ser lido (%1)").arg(QString::fromUtf8(e.what()));
                    } catch (...) {
                        item.Falha = QStringLiteral("o documento não pôde ser lido");
                    }
                    // The readers store item.XML before converting the fields, so a document that
                    // fails halfway already has text. Clearing it keeps the rule that a refused
                    // item offers neither XML nor a file name.
                    if (!item.Falha.isEmpty()) {
                        item.XML.clear();
                        item.NomeArq.clear();
                    }
                }
            }
        }
        return true;
    } catch (...) {
        if (Falha.isEmpty()) Falha = QStringLiteral("A resposta da distribuição não pôde ser lida.");
        return false;
    }
}

// Takes one docZip from raw content to filled fields. It throws EFalhaLote after writing
// item.Falha when only this document is refused, and EFimDoLote, with item.Falha untouched, when
// the batch must stop. restante comes in as the bytes still allowed and goes out reduced by this
// document.
void TRetDistDFeInt::LerDocZip(const TDoxXmlNode* dz, TdocZipCollectionItem& item, qsizetype& restante)
{
    const QString schema = Atributo(dz, QStringLiteral("schema"));
    // O conteúdo como veio fica no item também quando ele é recusado.
    item.InfZip = dz->Content();
    try {
        item.schema = StrToSchemaDFe(schema);
    } catch (const std::exception&) {
        // The schema text comes from the reply, so the message takes at most 60 characters of it.
        item.Falha = QStringLiteral("o schema \"%1\" não é de documento que a distribuição entrega").arg(schema.left(60));
        throw EFalhaLote{};
    }

    QByteArray base64 = item.InfZip.toLatin1();
    // simplified turns line breaks and tabs into single spaces, which are then removed: "QUJD", a
    // line break and "REVG" become "QUJDREVG". The strict decoding below would otherwise reject
    // content that was merely wrapped over several lines.
    base64 = base64.simplified().replace(' ', QByteArray());
    const auto decodificado = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado) {
        item.Falha = QStringLiteral("o conteúdo do documento chegou danificado na resposta da SEFAZ e não pôde ser aberto");
        throw EFalhaLote{};
    }
    QByteArray documento;
    bool passou = false;
    // Suppose LimiteResposta were 100. A first document of 70 leaves 30, and a second of 50 ends
    // the batch, to be fetched again with the full limit. A first document of 150 can never fit,
    // so it is refused and restante becomes 0, which ends the batch at the next one. Damaged gzip
    // with budget left refuses only that document.
    if (!DescompactarGZip(decodificado.decoded, documento, restante, passou)) {
        // Com parte do limite já usada pelos anteriores, o lote para aqui; o
        // documento que nem com o limite inteiro cabe é recusado, como o que
        // não é gzip.
        if (restante < LimiteResposta && (passou || restante <= 0)) throw EFimDoLote{};
        item.Falha = QStringLiteral("o documento não pôde ser descompactado ou passa do tamanho aceito para uma "
                                    "resposta");
        // O que passou do limite inteiro gastou o limite desta resposta: o
        // documento seguinte fica para a próxima busca.
        if (passou) restante = 0;
        throw EFalhaLote{};
    }
    // The budget is charged once the document is decompressed, so one refused further down still
    // counts. restante may reach exactly 0, and the next document then ends the batch.
    restante -= documento.size();

    // O documento é lido na codificação que a declaração dele diz (um
    // ISO-8859-1 lido como UTF-8 perderia os acentos e a assinatura não
    // conferiria); a que o programa não lê é o motivo da recusa.
    try {
        // From here until the next document, the XML member holds this document's text, which
        // LerDocumento and the readers rely on.
        XML = TextoXmlDeBytesDFe(documento);
    } catch (const std::exception& e) {
        item.Falha = QStringLiteral("o documento não pôde ser lido na codificação que ele declara (%1)")
                         .arg(QString::fromUtf8(e.what()).trimmed());
        throw EFalhaLote{};
    }
    // Releases the decompressed bytes before the document tree is built, so that both are not in
    // memory together.
    documento.clear();
    LerDocumento(item);

    // Must come after LerDocumento, because the name and folder are made from the fields it fills.
    // Without a name NomeArq stays empty; without a folder it is the bare file name.
    const QString nome = NomeArquivoDoItem(item);
    if (!nome.isEmpty()) {
        const QString pasta = PastaDoItem(item);
        item.NomeArq = pasta.isEmpty() ? nome : pasta + QLatin1Char('/') + nome;
    }
}

// The reader is chosen by the local name of the root and not by item.schema, which only decides
// folder and file name. With TipoDFe "NFe" the roots are resNFe, resEvento, nfeProc and
// procEventoNFe; with "CTe" they include cteProc, cteOSProc and cteSimpProc. Another root fills
// nothing and is not a failure, so the item ends with empty XML.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item)
{
    TDoxXmlDocument doc;
    doc.LoadFromXml(XML);
    const TDoxXmlNode* raiz = doc.Root();
    if (!raiz) return;
    const QString nome = raiz->LocalName();
    const QString k = TipoDFe.toLower();
    if (nome == QStringLiteral("res") + TipoDFe)
        LerResumo(raiz, item);
    else if (nome == QStringLiteral("resEvento"))
        LerResumoEvento(raiz, item);
    else if (nome == k + QStringLiteral("Proc") || nome == k + QStringLiteral("OSProc")
             || nome == k + QStringLiteral("SimpProc") || nome == QStringLiteral("GTVeProc"))
        LerProcessado(raiz, item);
    else if (nome == QStringLiteral("procEvento") + TipoDFe)
        LerEventoProcessado(raiz, item);
}

// Fills resDFe straight from the children of the summary. A date or value that does not convert
// throws, and LerXml then refuses the item.
void TRetDistDFeInt::LerResumo(const TDoxXmlNode* raiz, TdocZipCollectionItem& item)
{
    item.XML = ComDeclaracao(XML);
    TresDFe& r = item.resDFe;
    r.chDFe = Texto(raiz, QStringLiteral("ch") + TipoDFe);
    r.CNPJCPF = CNPJCPF(raiz);
    r.xNome = Texto(raiz, QStringLiteral("xNome"));
    r.IE = Texto(raiz, QStringLiteral("IE"));
    r.dhEmi = DataHora(raiz, QStringLiteral("dhEmi"));
    r.tpNF = StrToTipoNFe(Texto(raiz, QStringLiteral("tpNF")));
    r.vNF = Moeda(raiz, QStringLiteral("vNF"));
    r.digVal = Texto(raiz, QStringLiteral("digVal"));
    r.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
    r.nProt = Texto(raiz, QStringLiteral("nProt"));
    // The element name is fixed here, unlike the key above, whose name follows TipoDFe.
    r.cSitDFe = StrToSituacaoDFe(Texto(raiz, QStringLiteral("cSitNFe")));
}

// Fills resEvento only; resDFe of the same item keeps its defaults, which PastaDoItem also reads
// for events.
void TRetDistDFeInt::LerResumoEvento(const TDoxXmlNode* raiz, TdocZipCollectionItem& item)
{
    item.XML = ComDeclaracao(XML);
    TresEvento& r = item.resEvento;
    r.chDFe = Texto(raiz, QStringLiteral("ch") + TipoDFe);
    r.CNPJCPF = CNPJCPF(raiz);
    r.cOrgao = Inteiro(raiz, QStringLiteral("cOrgao"));
    r.dhEvento = DataHora(raiz, QStringLiteral("dhEvento"));
    r.tpEvento = EventoDoTipo(Texto(raiz, QStringLiteral("tpEvento")), TipoDFe);
    r.nSeqEvento = Inteiro(raiz, QStringLiteral("nSeqEvento"));
    r.xEvento = Texto(raiz, QStringLiteral("xEvento"));
    r.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
    r.nProt = Texto(raiz, QStringLiteral("nProt"));
}

// Gathers into resDFe, from a full document, the same kind of data a summary brings: key, issuer,
// dates and value from the document, then receipt data and situation from the protocol. The
// helpers accept null nodes, so a missing branch leaves its fields at their defaults.
void TRetDistDFeInt::LerProcessado(const TDoxXmlNode* raiz, TdocZipCollectionItem& item)
{
    item.XML = ComDeclaracao(XML);
    TresDFe& r = item.resDFe;

    const TDoxXmlNode* documento = Filho(raiz, TipoDFe);
    // A reply of type "CTe" can also bring documents whose element is CTeOS or CTeSimp; they are
    // tried in that order.
    if (!documento && TipoDFe == QStringLiteral("CTe")) {
        documento = Filho(raiz, QStringLiteral("CTeOS"));
        if (!documento) documento = Filho(raiz, QStringLiteral("CTeSimp"));
    }
    // The CTe element is spelled "infCte", so it cannot be formed from TipoDFe as "infNFe" is.
    const QString nomeInf = TipoDFe == QStringLiteral("CTe") ? QStringLiteral("infCte") : QStringLiteral("inf") + TipoDFe;
    if (const TDoxXmlNode* inf = Filho(documento, nomeInf)) {
        // The Id is a prefix followed by the 44-character key: "NFe" plus the key has 47
        // characters, and the last 44 are kept.
        r.chDFe = Atributo(inf, QStringLiteral("Id")).right(44);
        if (const TDoxXmlNode* ide = Filho(inf, QStringLiteral("ide"))) {
            r.dhEmi = DataHora(ide, QStringLiteral("dhEmi"));
            // An absent dhEmi gives a null date, and then dEmi is tried. A dhEmi that is present
            // but malformed throws before reaching this line.
            if (!r.dhEmi.isValid()) r.dhEmi = DataHora(ide, QStringLiteral("dEmi"));
            // Converted only when present, so a document without tpNF keeps the default.
            if (Filho(ide, QStringLiteral("tpNF"))) r.tpNF = StrToTipoNFe(Texto(ide, QStringLiteral("tpNF")));
        }
        if (const TDoxXmlNode* emitente = Filho(inf, QStringLiteral("emit"))) {
            r.CNPJCPF = CNPJCPF(emitente);
            r.xNome = Texto(emitente, QStringLiteral("xNome"));
            r.IE = Texto(emitente, QStringLiteral("IE"));
        }
        // The value comes from total/ICMSTot/vNF or from vPrest/vTPrest, depending on the
        // document. If both groups existed, vPrest would win because it is read last.
        if (const TDoxXmlNode* total = Filho(inf, QStringLiteral("total")))
            r.vNF = Moeda(Filho(total, QStringLiteral("ICMSTot")), QStringLiteral("vNF"));
        if (const TDoxXmlNode* vPrest = Filho(inf, QStringLiteral("vPrest")))
            r.vNF = Moeda(vPrest, QStringLiteral("vTPrest"));
    }

    if (const TDoxXmlNode* infProt = Filho(Filho(raiz, QStringLiteral("prot") + TipoDFe), QStringLiteral("infProt"))) {
        r.digVal = Texto(infProt, QStringLiteral("digVal"));
        r.dhRecbto = DataHora(infProt, QStringLiteral("dhRecbto"));
        r.nProt = Texto(infProt, QStringLiteral("nProt"));
        // Only these four status codes set the situation. Another code, or an absent cStat, which
        // reads as 0, leaves the default.
        switch (Inteiro(infProt, QStringLiteral("cStat"))) {
        case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
        case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
        case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
        case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
        default: break;
        }
    }
}

// Reads a processed event in three parts: the event, its detail and the registration result. The
// first must have a valid tpAmb or the item is refused, while detail and result may be missing.
void TRetDistDFeInt::LerEventoProcessado(const TDoxXmlNode* raiz, TdocZipCollectionItem& item)
{
    const TDoxXmlNode* evento = Filho(raiz, QStringLiteral("evento"));
    if (!evento) evento = Filho(raiz, QStringLiteral("evento") + TipoDFe);
    // Without an event element the item is left with empty XML and no failure reason.
    if (!evento) return;
    item.XML = ComDeclaracao(XML);

    TprocEvento& p = item.procEvento;
    const TDoxXmlNode* inf = Filho(evento, QStringLiteral("infEvento"));
    p.Id = Atributo(inf, QStringLiteral("Id"));
    // If infEvento is missing, inf is null and the text is empty, which this conversion rejects
    // with an exception.
    p.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
    p.CNPJCPF = CNPJCPF(inf);
    p.chDFe = Texto(inf, QStringLiteral("ch") + TipoDFe);
    p.dhEvento = DataHora(inf, QStringLiteral("dhEvento"));
    p.tpEvento = EventoDoTipo(Texto(inf, QStringLiteral("tpEvento")), TipoDFe);
    p.nSeqEvento = Inteiro(inf, QStringLiteral("nSeqEvento"));
    p.verEvento = Texto(inf, QStringLiteral("verEvento"));

    // O detalhe fica dentro de infEvento; a raiz é o segundo lugar procurado.
    const TDoxXmlNode* det = Filho(inf, QStringLiteral("detEvento"));
    if (!det) det = Filho(raiz, QStringLiteral("detEvento"));
    if (det) {
        TprocEvento_DetEvento& d = p.detEvento;
        d.versao = Atributo(det, QStringLiteral("versao"));
        d.nProt = Texto(det, QStringLiteral("nProt"));
        d.xJust = Texto(det, QStringLiteral("xJust"));
        d.xCorrecao = Texto(det, QStringLiteral("xCorrecao"));
        d.descEvento = Texto(det, QStringLiteral("descEvento"));
        d.tpAutor = Inteiro(det, QStringLiteral("tpAutor"));
        d.verAplic = Texto(det, QStringLiteral("verAplic"));
        if (const TDoxXmlNode* cte = Filho(det, QStringLiteral("CTe"))) {
            d.CTe.chCTe = Texto(cte, QStringLiteral("chCTe"));
            d.CTe.modal = StrToModal(Texto(cte, QStringLiteral("modal")));
            d.CTe.dhEmi = DataHora(cte, QStringLiteral("dhEmi"));
            d.CTe.nProt = Texto(cte, QStringLiteral("nProt"));
            d.CTe.dhRecbto = DataHora(cte, QStringLiteral("dhRecbto"));
        }
        if (const TDoxXmlNode* emitente = Filho(det, QStringLiteral("emit"))) {
            d.Emit.CNPJ = Texto(emitente, QStringLiteral("CNPJ"));
            d.Emit.IE = Texto(emitente, QStringLiteral("IE"));
            d.Emit.xNome = Texto(emitente, QStringLiteral("xNome"));
        }
        d.itensAverbados.Clear();
        // One list entry per itensAverbados element; none leaves the list empty.
        for (const TDoxXmlNode* it : Filhos(det, QStringLiteral("itensAverbados"))) {
            TitensAverbadosCollectionItem& i = d.itensAverbados.New();
            i.dhEmbarque = DataHora(it, QStringLiteral("dhEmbarque"));
            i.dhAverbacao = DataHora(it, QStringLiteral("dhAverbacao"));
            i.nDue = Texto(it, QStringLiteral("nDue"));
            i.nItem = Inteiro(it, QStringLiteral("nItem"));
            i.nItemDue = Inteiro(it, QStringLiteral("nItemDue"));
            i.qItem = Decimal(it, QStringLiteral("qItem"), TTipoCampoXml::tcDecimal4);
            i.motAlteracao = Inteiro(it, QStringLiteral("motAlteracao"));
        }
    }

    // The result may be named "retEvento" or, for instance, "retEventoCTe". Both names are tried
    // without stopping at the first, so if both were present the second would overwrite the
    // fields.
    for (const QString& nomeRet : {QStringLiteral("retEvento"), QStringLiteral("retEvento") + TipoDFe}) {
        const TDoxXmlNode* ret = Filho(raiz, nomeRet);
        const TDoxXmlNode* ri = Filho(ret, QStringLiteral("infEvento"));
        if (!ri) continue;
        TprocEvento_RetInfEvento& r = p.RetinfEvento;
        r.Id = Atributo(ri, QStringLiteral("Id"));
        r.tpAmb = StrToTipoAmbiente(Texto(ri, QStringLiteral("tpAmb")));
        r.verAplic = Texto(ri, QStringLiteral("verAplic"));
        r.cOrgao = Inteiro(ri, QStringLiteral("cOrgao"));
        r.cStat = Inteiro(ri, QStringLiteral("cStat"));
        r.xMotivo = Texto(ri, QStringLiteral("xMotivo"));
        r.chDFe = Texto(ri, QStringLiteral("ch") + TipoDFe);
        r.tpEvento = EventoDoTipo(Texto(ri, QStringLiteral("tpEvento")), TipoDFe);
        r.xEvento = Texto(ri, QStringLiteral("xEvento"));
        r.nSeqEvento = Inteiro(ri, QStringLiteral("nSeqEvento"));
        r.CNPJDest = Texto(ri, QStringLiteral("CNPJDest"));
        r.dhRegEvento = DataHora(ri, QStringLiteral("dhRegEvento"));
        r.nProt = Texto(ri, QStringLiteral("nProt"));
    }
}

// Picks the download folder from the schema, using the fields of the structure the matching reader
// filled. Without an Owner there is no configuration to ask, and the empty result makes NomeArq a
// bare file name.
QString TRetDistDFeInt::PastaDoItem(const TdocZipCollectionItem& item)
{
    if (!Owner) return QString();
    TArquivosConf& arq = Owner->Configuracoes().Arquivos();
    switch (item.schema) {
    case TSchemaDFe::schresNFe:
    case TSchemaDFe::schprocNFe:
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocMDFe:
    case TSchemaDFe::schprocGTVe:
    case TSchemaDFe::schprocCTeSimp:
        return arq.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, item.resDFe.dhEmi.date());
    case TSchemaDFe::schresEvento:
        // The event readers do not fill resDFe, so xNome and IE go in with their default values
        // here and in the processed events below.
        return arq.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
            item.resDFe.IE, item.resEvento.dhEvento.date());
    case TSchemaDFe::schprocEventoNFe:
    case TSchemaDFe::schprocEventoCTe:
    case TSchemaDFe::schprocEventoMDFe:
        return arq.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJCPF,
            item.resDFe.IE, item.procEvento.dhEvento.date());
    default:
        return QString();
    }
}

QString TRetDistDFeInt::NomeArquivoDoItem(const TdocZipCollectionItem& item)
{
    // Só letras e dígitos de chaves e Ids: nada vindo da resposta escolhe pasta.
    const QString chave = SomenteLetrasDigitos(item.resDFe.chDFe);
    // The prefix is removed before filtering, while the Id still has the form in which it arrived.
    const QString idEvento = SomenteLetrasDigitos(RetirarPrefixoChave(item.procEvento.Id));
    QString base;
    QString sufixo;
    switch (item.schema) {
    case TSchemaDFe::schresNFe: base = chave; sufixo = QStringLiteral("-resNFe.xml"); break;
    case TSchemaDFe::schresEvento:
        // The summary brings no Id, so one is composed from event type, key and sequence with at
        // least two digits: sequence 3 gives "03". A six-digit type and a 44-digit key then make
        // 52 digits.
        base = SomenteDigitos(TipoEventoToStr(item.resEvento.tpEvento) + item.resEvento.chDFe
                              + QStringLiteral("%1").arg(item.resEvento.nSeqEvento, 2, 10, QLatin1Char('0')));
        sufixo = QStringLiteral("-resEventoNFe.xml");
        break;
    case TSchemaDFe::schprocNFe: base = chave; sufixo = QStringLiteral("-nfe.xml"); break;
    case TSchemaDFe::schprocEventoNFe: base = idEvento; sufixo = QStringLiteral("-procEventoNFe.xml"); break;
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocGTVe:
    case TSchemaDFe::schprocCTeSimp: base = chave; sufixo = QStringLiteral("-cte.xml"); break;
    case TSchemaDFe::schprocEventoCTe: base = idEvento; sufixo = QStringLiteral("-procEventoCTe.xml"); break;
    case TSchemaDFe::schprocMDFe: base = chave; sufixo = QStringLiteral("-mdfe.xml"); break;
    case TSchemaDFe::schprocEventoMDFe: base = idEvento; sufixo = QStringLiteral("-procEventoMDFe.xml"); break;
    default: break;
    }
    // Without a key or Id there is no name at all, which prevents documents from sharing a file
    // called just "-nfe.xml".
    return base.isEmpty() ? QString() : base + sufixo;
}
