// Distribuição de DF-e: busca por NSU sob a regra de uma consulta por hora,
// manifestação do destinatário (ciência, confirmação, desconhecimento e
// operação não realizada) e o pedido do XML completo pela chave. Cada
// documento é gravado assim que é lido, e a posição da fila depois de cada
// lote: o que chegou nunca se perde numa falha do lote seguinte.
#include "bridge/QuorDoxDistribuicao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "issuing/documento/importa_proprio.h"
#include "platform/EstadosBR.h"
#include "purchases/model.dfe_distribuicao.h"
#include "data/QuorConfigPapel.h"
#include "data/QuorDB.h"
#include "platform/ArquivoPrivado.h"
#include "fiscal/engine/DoxDFeArquivos.h"

#include <QCryptographicHash>
#include <QDir>
#include <memory>

namespace {

// Identifies the NF-e queue in every model call here that takes a service number, so the queue
// position and the refused documents are read and written under the same number.
constexpr int ServicoNFe = 55;
// Upper limit of batches in one call of ConsultaDistribuicao. What is left after the fiftieth
// waits for the next call, which resumes from the recorded position.
constexpr int MaximoLotes = 50;

const QString Quebra = QStringLiteral("\r\n");

// Joins the lines of a message with CRLF and no trailing break, so a caller can append more text
// after it.
QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// Shows only hour and minute. The waits shown are at most one hour long, so the date is left out:
// a wait that starts at 23:30 reads 00:30.
QString Hora(const QDateTime& momento)
{
    return momento.toString(QStringLiteral("hh:mm"));
}

// Número de um texto de NSU; 0 quando não é número.
qint64 NumeroNSU(const QString& texto)
{
    // Leading zeros are accepted, so "000000000000123" gives 123. Text that is empty, not numeric
    // or too large for 64 bits gives 0, and the callers treat 0 as no NSU by testing for values
    // above zero.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

bool ChaveValida(const QString& chave)
{
    TDoxTools dox;
    return dox.ValidaChave(chave, false);
}

// Os campos do documento pelo que a SEFAZ entregou, lidos da árvore
// conferida (o schema da forma, a assinatura da nota e do evento); Tipo 0 e o
// motivo para o que não passou.
QString PreencheDocumento(const TdocZipCollectionItem& item, TDocumentoDFe& d, TRetornoDFe& retorno)
{
    // The NSU is filled in before the check because a refused document needs it too: the caller
    // stores the refusal under this number and moves the queue past it.
    d.NSU = NumeroNSU(item.NSU);
    const documento::TDistribuidoConferido c = documento::ConfereDistribuido(item.XML);
    // A non-empty return is the refusal reason. The other fields then stay as the caller's limpa
    // left them, and no counter of retorno changes.
    if (!c.Motivo.isEmpty()) return c.Motivo;
    d.XML = item.XML;
    d.Tipo = c.Tipo;
    d.Chave = c.Chave;
    d.CNPJEmit = c.Documento;
    d.DataEmissao = c.Data;
    d.NProt = c.nProt;
    // Types 1 and 2 carry the data of a note, types 3 and 4 the data of an event. The counters of
    // retorno go up here, before the document is stored, so they count what was read and not what
    // was new.
    switch (c.Tipo) {
    case 1:
    case 2:
        d.RazaoEmit = c.Nome;
        d.IEEmit = c.IE;
        // A value that cannot be converted becomes zero instead of refusing the document.
        d.VNF = Currency::DeTexto(c.vNF).value_or(Currency());
        d.Situacao = c.Situacao;
        d.TpNF = c.tpNF == 1 ? 1 : 0;
        if (d.Tipo == 1) ++retorno.Resumos;
        else ++retorno.NotasCompletas;
        break;
    case 3:
    case 4:
        d.TpEvento = c.tpEvento;
        d.XEvento = c.xEvento;
        d.NSeqEvento = c.nSeqEvento;
        ++retorno.Eventos;
        break;
    default: break;
    }
    const QString chave = Tools->LimpaDoc(d.Chave);
    // The model takes the 21st and 22nd characters of the 44-character key, after the state (2),
    // year and month (4) and issuer (14). A key with "55" there gives 55. With another length,
    // Modelo keeps the value it had.
    if (chave.size() == 44) d.Modelo = chave.mid(20, 2).toInt();
    return QString();
}

// A marca do que conferiu os documentos recusados: a versão do programa e os
// schemas dele (o nome e o tamanho de cada um). Marca diferente da gravada é
// programa ou schemas novos desde a última conferência.
QString MarcaDaConferencia(const QString& pastaSchemas)
{
    // Each schema adds its name and size, so a file a.xsd of 1200 bytes adds "a.xsd:1200". The
    // list is sorted by name because another order would change the hash with the same files. The
    // hash only serves to compare one mark with another.
    QStringList partes{Tools->VersaoSistema()};
    const QFileInfoList arquivos =
        QDir(pastaSchemas).entryInfoList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : arquivos) partes << f.fileName() + QLatin1Char(':') + QString::number(f.size());
    return QString::fromLatin1(
        QCryptographicHash::hash(partes.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// O documento do docZip guardado (base64 do gzip), lido na codificação que
// ele declara; vazio quando não abre.
QString XmlDoDocZip(const QString& docZip)
{
    // Simplified turns each run of whitespace into one space, and the replace then removes those
    // spaces. This must come before the decoding, which is strict and gives up at any character
    // outside base64.
    QByteArray base64 = docZip.toLatin1().simplified();
    base64.replace(' ', QByteArray());
    const auto decodificado = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado) return QString();
    QByteArray bytes;
    if (!DescompactarGZip(decodificado.decoded, bytes)) return QString();
    try {
        // Bytes that cannot be turned into text give an empty result like the other failures, so
        // one bad document is skipped by the recheck instead of interrupting it for the ones that
        // follow.
        return TextoXmlDeBytesDFe(bytes);
    } catch (const std::exception&) {
        return QString();
    }
}

// Key under which the mark is read and written in the configuration. Changing this text makes the
// next search find no mark and check all the refused documents again.
const QString CampoMarcaRecusados = QStringLiteral("DFE RECUSADOS CONFERIDOS");

TDoxTipoEvento TipoManifestacao(int manifestacao)
{
    // Translates the code kept in the document into the event type of the component. A code
    // outside these four becomes teNaoMapeado, which ManifestaDestinatario refuses before anything
    // is sent.
    switch (manifestacao) {
    case 200: return TDoxTipoEvento::teManifDestConfirmacao;
    case 210: return TDoxTipoEvento::teManifDestCiencia;
    case 220: return TDoxTipoEvento::teManifDestDesconhecimento;
    case 240: return TDoxTipoEvento::teManifDestOperNaoRealizada;
    default: return TDoxTipoEvento::teNaoMapeado;
    }
}

// Manifestação definitiva: depois dela a SEFAZ não aceita outra.
bool Definitiva(int manifestacao)
{
    // 210 (Ciência) stays out on purpose of the rule: it may still be followed by one of the three
    // definitive ones.
    return manifestacao == 200 || manifestacao == 220 || manifestacao == 240;
}

bool JustificativaNoTamanho(const QString& texto)
{
    // The size is measured in UTF-8 bytes and not in letters, so an accented letter counts as two:
    // "ação" has 4 letters and 6 bytes. Both limits, 15 and 255, are accepted. Callers pass the
    // text already trimmed.
    const qsizetype bytes = texto.toUtf8().size();
    return bytes >= 15 && bytes <= 255;
}

} // namespace

void LimpaRetornoDFe(TRetornoDFe& retorno)
{
    // Replaces the whole structure with a new one, so counters and refusals of an earlier search
    // do not add up with those of the next.
    retorno = TRetornoDFe();
}

// Returns the moment when the next search is allowed, or an invalid date when it is allowed now.
// Callers test isValid to decide. The wait applies after a 137, after a 656, or when the queue has
// reached its end.
QDateTime ProximaConsultaDFe(int cStat, qint64 ultNSU, qint64 maxNSU, const QDateTime& momento)
{
    // Without the moment of a previous query there is nothing to count the hour from, so the
    // search is free.
    if (!momento.isValid()) return QDateTime();
    // Requiring ult above zero keeps a queue that has not started (0 and 0) from looking finished.
    // With ult 200 and max 200 the queue is at its end; with 150 and 200 there is more to fetch
    // and a 138 imposes no wait.
    const bool emDia = ultNSU > 0 && ultNSU >= maxNSU;
    if (cStat != 137 && cStat != 656 && !emDia) return QDateTime();
    const QDateTime limite = momento.addSecs(3600);
    // A query at 10:00 that calls for a wait gives 11:00 when asked at 10:30, and an invalid date
    // from 11:00 on.
    return limite > QDateTime::currentDateTime() ? limite : QDateTime();
}

QString DocumentoEmpresa()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const QString cnpj = Tools->LimpaDoc(Config->GetCNPJ());
    // The CPF is used only when the CNPJ is empty. With neither filled in the result is empty, and
    // the two distribution requests in this code test for that before going to the SEFAZ.
    return cnpj.isEmpty() ? Tools->LimpaDoc(Config->GetCPF()) : cnpj;
}

// Answers from the position stored in the database, without contacting the SEFAZ, so asking does
// not use up the hourly query. When it returns true, mensagem is empty and proxima is invalid.
bool TDoxTools::DistribuicaoLiberada(QDateTime& proxima, QString& mensagem)
{
    mensagem.clear();
    qint64 ult = 0, max = 0;
    QDateTime quando;
    int cStat = 0;
    NovoDFeModel()->lerNSU(ServicoNFe, ult, max, quando, cStat);
    proxima = ProximaConsultaDFe(cStat, ult, max, quando);
    if (!proxima.isValid()) return true;
    mensagem = QStringLiteral("A SEFAZ limita a distribuição a uma consulta por hora quando não há documento novo. "
                              "Próxima busca liberada às %1.")
                   .arg(Hora(proxima));
    return false;
}

// Checks the configuration, rechecks the refused documents, respects the hourly wait and then
// fetches batch after batch, storing documents before the position. Returning false does not mean
// that nothing was stored: the counters in retorno and the position recorded in the database hold
// what was done until then.
bool TDoxTools::ConsultaDistribuicao(TRetornoDFe& retorno)
{
    LimpaRetornoDFe(retorno);
    const QString uf = Config->GetUF().trimmed();
    if (uf.isEmpty()) {
        retorno.Mensagem = QStringLiteral("A UF da empresa não está preenchida em Configurações.");
        return false;
    }
    const QString documento = DocumentoEmpresa();
    if (documento.isEmpty()) {
        retorno.Mensagem = QStringLiteral("O CNPJ/CPF da empresa não está preenchido em Configurações — é ele que "
                                          "identifica quem está consultando.");
        return false;
    }
    // The schemas are required before the first request because each document received is checked
    // against them. Without them, a query would be spent on documents that could not be checked.
    const QString schemas = PastaSchemasNFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(schemas)) {
        retorno.Mensagem = Linhas({QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:"), schemas,
                                   QStringLiteral("Copie a pasta Schemas\\NFe do Dox e confira o caminho em "
                                                  "Configurações > Fiscal.")});
        return false;
    }

    auto modelo = NovoDFeModel();
    // Os recusados são conferidos de novo quando o programa ou os schemas
    // dele mudaram (o documento que um schema mais velho que o da SEFAZ
    // recusou passa com o novo): o que agora passa toma o lugar do recusado.
    // A marca só vai depois de todos conferidos; uma falha no meio deixa a
    // conferência para a próxima busca.
    try {
        // This recheck runs before the test of the hourly wait, since it only uses what is already
        // in the database. Novos can therefore be above zero even when the search itself is held
        // back.
        const QString marca = MarcaDaConferencia(schemas);
        QString gravada;
        {
            TQuorDB db;
            db.getConfig(CampoMarcaRecusados, gravada);
        }
        // On the first run there is no recorded mark, so the comparison differs and the refused
        // documents are checked as well.
        if (gravada != marca) {
            for (const TRecusadoDFe& recusado : modelo->recusados(ServicoNFe)) {
                TdocZipCollectionItem item;
                item.NSU = QString::number(recusado.NSU);
                item.XML = XmlDoDocZip(recusado.DocZip);
                // What still does not open, or still does not pass below, is left stored as
                // refused and the loop goes on to the next one.
                if (item.XML.isEmpty()) continue;
                TDocumentoDFe d;
                modelo->limpa(d);
                // A throwaway counter: PreencheDocumento adds to the totals it is given, and these
                // documents do not belong to the batches of this search. Only Novos of the real
                // return goes up, when the promotion succeeds.
                TRetornoDFe contagem;
                if (!PreencheDocumento(item, d, contagem).isEmpty() || d.Tipo <= 0) continue;
                if (modelo->promoveRecusado(ServicoNFe, d)) ++retorno.Novos;
            }
            TQuorDB db;
            db.setConfig(CampoMarcaRecusados, marca);
        }
    } catch (const std::exception& e) {
        // O banco que não respondeu agora: a busca segue, e a conferência
        // fica para a próxima.
        RegistraErrosLog(QStringLiteral("Conferência dos documentos recusados"), TextoErro(e));
    }
    qint64 ult = 0, max = 0;
    QDateTime quando;
    int cStatGuardado = 0;
    // The position is read after the recheck and becomes the starting point of the batches. The
    // same rule as in DistribuicaoLiberada is applied again here, so a caller that did not ask
    // first is held back too.
    modelo->lerNSU(ServicoNFe, ult, max, quando, cStatGuardado);
    const QDateTime espera = ProximaConsultaDFe(cStatGuardado, ult, max, quando);
    if (espera.isValid()) {
        retorno.FilaEmDia = true;
        retorno.ProximaConsulta = espera;
        // The stored position is returned even though nothing was fetched, so the caller can show
        // where the queue stands.
        retorno.UltNSU = ult;
        retorno.MaxNSU = max;
        retorno.Mensagem =
            Linhas({QStringLiteral("A SEFAZ não aceita nova consulta agora — a regra é uma por hora quando não há "
                                   "documento novo."),
                    QStringLiteral("Próxima busca liberada às %1.").arg(Hora(espera)),
                    QStringLiteral("Consultar antes disso reinicia a hora e bloqueia o CNPJ (rejeição 656).")});
        return false;
    }

    // Declared outside the try because the final result and message, put together after the loop,
    // depend on it.
    QString falhaLeitura;
    try {
        // O componente vive mais que quem solta o certificado dele.
        auto nfe = NovoComponenteNF(55);
        TSoltaCertificadoDFe solta{nfe.get()};
        const int cUF = UFParaCodigoIBGE(uf);
        for (int lote = 1; lote <= MaximoLotes; ++lote) {
            // Keeps the position from which this batch was asked, to find out at the end whether
            // the answer moved it forward. Without that, an answer that repeats the same NSU would
            // be requested again up to the limit of batches.
            const qint64 inicio = ult;
            AtualizaStatus(QStringLiteral("Buscando na SEFAZ a partir do NSU %1...").arg(ult));
            TDistribuicaoDFe& servico = nfe->WebServices().DistribuicaoDFe();
            // The component is reused for all batches, so the previous answer is cleared first.
            // Otherwise, a request that fails could be read as if it had brought the earlier
            // documents.
            servico.Clear();
            try {
                nfe->DistribuicaoDFePorUltNSU(cUF, documento, QString::number(ult));
            } catch (const std::exception&) {
                // A resposta (ou a falta dela) é lida do mesmo jeito.
            }
            TRetDistDFeInt& resposta = servico.retDistDFeInt();
            // With no answer the status is 0: it ends the loop below, leaves the position where it
            // was and leads to the message about the SEFAZ not responding.
            retorno.CStat = resposta.cStat;
            retorno.Mensagem = CorrigeUTF8Duplo(resposta.xMotivo);
            const qint64 ultResposta = NumeroNSU(resposta.ultNSU);
            const qint64 maxResposta = NumeroNSU(resposta.maxNSU);
            ++retorno.Lotes;

            // Cada documento lido é conferido e guardado; o que não pôde ser
            // lido ou não passou é guardado como recusado, com o NSU, o motivo
            // e o docZip como veio, e a fila segue depois dele. Só a resposta
            // ilegível para a fila no último gravado (a próxima busca pede o
            // resto).
            const int inteiros = std::min<int>(resposta.Inteiros, resposta.docZip.Count());
            // Starts again at zero in each batch and holds the highest NSU already dealt with in
            // it. It becomes the queue position only when the batch is interrupted.
            qint64 ultimoGravado = 0;
            for (int i = 0; i < inteiros; ++i) {
                const TdocZipCollectionItem& item = resposta.docZip.Items(i);
                ++retorno.Documentos;
                TDocumentoDFe d;
                modelo->limpa(d);
                // An item that could not be read arrives with its own failure and does not go
                // through PreencheDocumento, so its NSU has to be taken here. The others get the
                // NSU and the possible refusal from that function.
                QString recusa = item.Falha;
                if (!recusa.isEmpty()) d.NSU = NumeroNSU(item.NSU);
                else recusa = PreencheDocumento(item, d, retorno);
                // O documento (ou o recusado) que não pôde ser guardado para
                // a fila nele: a posição fica no último guardado antes dele, e
                // a próxima busca começa por ele. Nenhum NSU é pulado sem
                // estar no banco.
                try {
                    if (!recusa.isEmpty()) {
                        // guardado como recusado (não como documento), e a fila segue
                        retorno.Recusas << QStringLiteral("NSU %1: %2.").arg(d.NSU).arg(recusa);
                        // The content is stored still compressed, as received, because that is
                        // what XmlDoDocZip opens again when the program or the schemas change.
                        if (d.NSU > 0) modelo->adicionaRecusado(ServicoNFe, d.NSU, recusa, item.InfZip);
                    } else if (d.Tipo > 0 && d.NSU > 0 && modelo->adiciona(ServicoNFe, d)) {
                        // Novos only goes up when adiciona returns true. A false result is not an
                        // error here: the queue moves on past the document.
                        ++retorno.Novos;
                    }
                } catch (const std::exception& e) {
                    // With the queue at 100, if 101 and 102 were stored and 103 fails, the
                    // recorded position is 102 and the next search asks from there. If the first
                    // one fails, the position stays at 100. The limit max also keeps its previous
                    // value.
                    if (ultimoGravado > ult) ult = ultimoGravado;
                    modelo->gravaNSU(ServicoNFe, retorno.CStat, ult, max);
                    retorno.UltNSU = ult;
                    retorno.MaxNSU = max;
                    retorno.Sucesso = false;
                    retorno.Mensagem =
                        Linhas({QStringLiteral("O documento do NSU %1 não pôde ser guardado no banco: %2")
                                    .arg(d.NSU)
                                    .arg(TextoErro(e)),
                                QStringLiteral("A fila parou nele: os documentos antes dele estão guardados, e a "
                                               "próxima busca começa por ele.")});
                    return false;
                }
                // Reached both by stored and by refused documents, which is why a refusal does not
                // hold the queue back.
                if (d.NSU > 0) ultimoGravado = std::max(ultimoGravado, d.NSU);
            }
            if (!resposta.Falha.isEmpty() && resposta.cStat == 138) {
                falhaLeitura = resposta.Falha;
                // The ultNSU of the answer cannot be used here, since it covers documents that
                // were not read. If the answer says 150 but reading stopped at 120, 120 is
                // recorded and the next search asks for the remainder.
                if (ultimoGravado > ult) ult = ultimoGravado;
                if (maxResposta > 0) max = maxResposta;
                modelo->gravaNSU(ServicoNFe, retorno.CStat, ult, max);
                retorno.UltNSU = ult;
                retorno.MaxNSU = max;
                break;
            }
            // Zero means that the answer brought no usable number, as in a failure, and the
            // previous position is kept instead of sending the queue back to the start.
            if (ultResposta > 0) ult = ultResposta;
            if (maxResposta > 0) max = maxResposta;
            // The position is recorded only after all documents of the batch have been handled,
            // and before the next request. An interruption between the two makes documents come
            // again, but skips none.
            modelo->gravaNSU(ServicoNFe, retorno.CStat, ult, max);
            retorno.UltNSU = ult;
            retorno.MaxNSU = max;

            // Goes on only while the answer brings documents, the position advances, there is more
            // up to max and the limit was not reached. The test comes before the pause, so there
            // is no waiting after the last batch.
            if (retorno.CStat != 138 || ult <= inicio || ult >= max || lote == MaximoLotes) break;
            Aguarda(2000);
        }
    } catch (const std::exception& e) {
        // An exception from outside the handling of each document ends here. The batches already
        // recorded remain valid, and the next search continues from them.
        retorno.Sucesso = false;
        retorno.Mensagem = QStringLiteral("Falha ao buscar os documentos na SEFAZ: ") + TextoExcecaoNF(e);
        return false;
    }

    // The hour counts from now, since the last request has just been made. FilaEmDia follows from
    // this date, so it is also true after a 656, when the wait comes from the block and not from
    // the end of the queue.
    retorno.ProximaConsulta = ProximaConsultaDFe(retorno.CStat, retorno.UltNSU, retorno.MaxNSU,
                                                 QDateTime::currentDateTime());
    retorno.FilaEmDia = retorno.ProximaConsulta.isValid();
    // 137 also counts as success: the SEFAZ answered and had no document to deliver. An answer
    // read only in part does not, even with 138.
    retorno.Sucesso = (retorno.CStat == 137 || retorno.CStat == 138) && falhaLeitura.isEmpty();
    // The order of the cases matters: a partial reading comes first and carries the refusals
    // along, and refusals replace the SEFAZ text only on success. If no case applies, the text of
    // the last answer remains in Mensagem.
    if (!falhaLeitura.isEmpty()) {
        retorno.Mensagem =
            Linhas({QStringLiteral("A resposta da SEFAZ não pôde ser lida inteira: %1").arg(falhaLeitura),
                    QStringLiteral("Os %1 documento(s) lidos antes dela foram guardados, e a fila continua de onde "
                                   "parou.")
                        .arg(retorno.Documentos)});
        if (!retorno.Recusas.isEmpty()) retorno.Mensagem += Quebra + Quebra + TextoRecusasDFe(retorno.Recusas);
    } else if (retorno.Sucesso && !retorno.Recusas.isEmpty()) {
        retorno.Mensagem = TextoRecusasDFe(retorno.Recusas);
    } else if (retorno.CStat == 656) {
        retorno.Mensagem =
            Linhas({QStringLiteral("A SEFAZ recusou por CONSUMO INDEVIDO (656)."),
                    QStringLiteral("O CNPJ fica 1 hora sem poder consultar a distribuição, e cada nova tentativa "
                                   "dentro"),
                    QStringLiteral("da hora reinicia a contagem. Nada foi perdido: a fila continua de onde parou.")});
    } else if (retorno.CStat == 0) {
        retorno.Mensagem =
            Linhas({QStringLiteral("A SEFAZ não respondeu à distribuição."),
                    QStringLiteral("Confira a internet e o certificado — a fila continua de onde parou.")});
    }
    return retorno.Sucesso;
}

// Refuses on local data whatever can be refused before going to the SEFAZ, sends one event for the
// note and marks the document only after an accepted answer. Every early return leaves the
// database as it was and gives the reason in mensagem.
bool TDoxTools::ManifestaDestinatario(int id, int manifestacao, const QString& justificativa, QString& mensagem)
{
    mensagem.clear();
    try {
        auto modelo = NovoDFeModel();
        TDocumentoDFe d;
        if (!modelo->busca(id, d)) {
            mensagem = QStringLiteral("Documento não encontrado.");
            return false;
        }
        const TDoxTipoEvento tipo = TipoManifestacao(manifestacao);
        if (tipo == TDoxTipoEvento::teNaoMapeado) {
            mensagem = QStringLiteral("Manifestação desconhecida.");
            return false;
        }
        if (d.Tipo == 3 || d.Tipo == 4) {
            mensagem = QStringLiteral("Esta linha é um EVENTO, não uma nota — não há o que manifestar nela.");
            return false;
        }
        if (d.Tipo == 5) {
            mensagem = QStringLiteral("Este documento foi RECUSADO na conferência (%1): não há nota nele para "
                                      "manifestar.")
                           .arg(d.MotivoRecusa);
            return false;
        }
        if (!ChaveValida(d.Chave)) {
            mensagem = QStringLiteral("Este documento não tem chave de acesso válida.");
            return false;
        }
        if (d.Situacao == 3) {
            mensagem = QStringLiteral("Esta nota está CANCELADA na SEFAZ — não se manifesta o que deixou de existir.");
            return false;
        }
        if (d.Situacao == 2) {
            mensagem = QStringLiteral("Esta nota está DENEGADA na SEFAZ — não há manifestação possível.");
            return false;
        }
        // Tested before the definitive ones so that repeating a confirmation gets this more exact
        // message. From 210 to 200 passes here and below; from 200 to 220 is stopped by the next
        // test.
        if (d.Manifestacao == manifestacao) {
            mensagem = QStringLiteral("Este documento já está manifestado assim.");
            return false;
        }
        if (Definitiva(d.Manifestacao)) {
            mensagem = Linhas({QStringLiteral("Este documento já tem manifestação definitiva registrada."),
                               QStringLiteral("Depois de confirmar, desconhecer ou declarar não realizada, a SEFAZ "
                                              "não aceita outra.")});
            return false;
        }
        if (manifestacao == 210 && d.Manifestacao != 0) {
            mensagem = QStringLiteral("A Ciência é o PRIMEIRO passo — este documento já foi manifestado.");
            return false;
        }
        // Stays empty for 200 and 210, even if the caller passed a text. For 240 the justification
        // is required; for 220 it may be empty, but must have the right size when given.
        QString xJust;
        if (manifestacao == 240 || manifestacao == 220) {
            xJust = justificativa.trimmed();
            if (manifestacao == 240 && !JustificativaNoTamanho(xJust)) {
                mensagem = QStringLiteral("A justificativa da Operação não Realizada tem de ter de 15 a 255 "
                                          "caracteres.");
                return false;
            }
            if (manifestacao == 220 && !xJust.isEmpty() && !JustificativaNoTamanho(xJust)) {
                mensagem = QStringLiteral("A justificativa, quando informada, tem de ter de 15 a 255 caracteres.");
                return false;
            }
        }

        // O componente vive mais que quem solta o certificado dele.
        auto nfe = NovoComponenteNF(55);
        TSoltaCertificadoDFe solta{nfe.get()};
        TEventoNFe& lote = nfe->EventoNFe();
        lote.Evento.Clear();
        TInfEvento& inf = lote.Evento.New().InfEvento;
        inf.SetcOrgao(91);
        inf.CNPJ = DocumentoEmpresa();
        inf.chNFe = Tools->LimpaDoc(d.Chave);
        inf.dhEvento = QDateTime::currentDateTime();
        inf.tpEvento = tipo;
        inf.nSeqEvento = 1;
        inf.detEvento.xJust = xJust;
        AtualizaStatus(QStringLiteral("Enviando a manifestação para a SEFAZ..."));
        try {
            nfe->EnviarEvento(id);
        } catch (const std::exception&) {
            // A resposta (ou a falta dela) é lida do mesmo jeito.
        }

        // The answer for the event itself comes first, because it is the one that says whether
        // this manifestation was registered and brings the protocol and the date.
        int cStat = 0;
        QString xMotivo, nProt;
        QDateTime registro;
        if (lote.Evento.Count() > 0) {
            const TRetInfEvento& ret = lote.Evento.Items(0).RetInfEvento;
            cStat = ret.cStat;
            xMotivo = ret.xMotivo;
            nProt = ret.nProt;
            registro = ret.dhRegEvento;
        }
        // When the event has no status of its own, that of the whole request is used. This way a
        // request refused before the event was handled shows its reason, and does not look like a
        // lack of response.
        if (cStat == 0) {
            const TNFeEnvEvento& envio = nfe->WebServices().NFeEnvEvento();
            cStat = envio.cStat;
            xMotivo = envio.xMotivo;
        }
        xMotivo = CorrigeUTF8Duplo(xMotivo);
        // Zero in both places means no answer. Nothing is marked, since it is not known whether
        // the event was registered; if it was, a new attempt gets 573, which is treated as success
        // below.
        if (cStat == 0) {
            mensagem = Linhas({QStringLiteral("A SEFAZ não respondeu à manifestação."),
                               QStringLiteral("Confira a internet e tente de novo — nada foi alterado neste "
                                              "documento.")});
            return false;
        }
        // With 573 the SEFAZ already had this event, so the document is marked too. Treating it as
        // an error would leave the local record behind the SEFAZ with no way to catch up.
        const bool sucesso = cStat == 135 || cStat == 136 || cStat == 573;
        mensagem = cStat == 573
                       ? QStringLiteral("Esta manifestação já constava na SEFAZ — o sistema apenas se acertou com ela.")
                       : QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo);
        // The registration date comes from the SEFAZ; when the answer has no valid one, the
        // current time in the company's state is used.
        if (sucesso)
            modelo->marcaManifestacao(id, manifestacao, xMotivo, cStat, nProt,
                                      registro.isValid() ? registro : AgoraNaUF(Config->GetUF()));
        return sucesso;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao manifestar: ") + TextoExcecaoNF(e);
        return false;
    }
}

// Asks for a single note by its key, apart from the queue, and stores it only if it is the
// requested one and passes the check. It returns true without any request when the full XML is
// already stored.
bool TDoxTools::BaixaXMLCompleto(int id, QString& mensagem)
{
    mensagem.clear();
    try {
        auto modelo = NovoDFeModel();
        TDocumentoDFe d;
        if (!modelo->busca(id, d)) {
            mensagem = QStringLiteral("Documento não encontrado.");
            return false;
        }
        if (!ChaveValida(d.Chave)) {
            mensagem = QStringLiteral("Este documento não tem chave de acesso válida.");
            return false;
        }
        // Comes before the test of the manifestation because a note that is already complete needs
        // nothing from the SEFAZ, manifested or not.
        if (modelo->temCompleta(d.Chave)) {
            mensagem = QStringLiteral("O XML completo desta nota já está guardado.");
            return true;
        }
        if (d.Manifestacao == 0) {
            mensagem = Linhas({QStringLiteral("A SEFAZ só entrega o XML completo depois da manifestação."),
                               QStringLiteral("Dê a Ciência nesta nota primeiro.")});
            return false;
        }
        const QString documento = DocumentoEmpresa();
        if (documento.isEmpty()) {
            mensagem = QStringLiteral("O CNPJ/CPF da empresa não está preenchido em Configurações.");
            return false;
        }
        qint64 ult = 0, max = 0;
        QDateTime quando;
        int cStatGuardado = 0;
        modelo->lerNSU(ServicoNFe, ult, max, quando, cStatGuardado);
        // Only the 656 block prevents this request. The wait for a queue at its end, which
        // ProximaConsultaDFe would also count, does not apply here. A 656 at 14:20 holds requests
        // back until 15:20.
        if (cStatGuardado == 656 && quando.isValid() && quando.addSecs(3600) > QDateTime::currentDateTime()) {
            mensagem = Linhas({QStringLiteral("O CNPJ está bloqueado pela SEFAZ por consumo indevido (656)."),
                               QStringLiteral("Peça de novo depois das %1 — insistir antes reinicia a hora.")
                                   .arg(Hora(quando.addSecs(3600)))});
            return false;
        }

        // O componente vive mais que quem solta o certificado dele.
        auto nfe = NovoComponenteNF(55);
        TSoltaCertificadoDFe solta{nfe.get()};
        AtualizaStatus(QStringLiteral("Baixando o XML completo na SEFAZ..."));
        TDistribuicaoDFe& servico = nfe->WebServices().DistribuicaoDFe();
        servico.Clear();
        try {
            nfe->DistribuicaoDFePorChaveNFe(UFParaCodigoIBGE(Config->GetUF().trimmed()), documento,
                                            Tools->LimpaDoc(d.Chave));
        } catch (const std::exception&) {
            // A resposta (ou a falta dela) é lida do mesmo jeito.
        }
        const TRetDistDFeInt& resposta = servico.retDistDFeInt();
        const int cStat = resposta.cStat;
        mensagem = CorrigeUTF8Duplo(resposta.xMotivo);
        // Stays empty unless an item that was read whole is a full note with the requested key. A
        // summary or another note in the answer therefore counts as not delivered.
        QString xml;
        const int inteiros = std::min<int>(resposta.Inteiros, resposta.docZip.Count());
        for (int i = 0; i < inteiros; ++i) {
            const TdocZipCollectionItem& item = resposta.docZip.Items(i);
            // Só a nota pedida: outra chave na resposta não vira o XML desta.
            if (item.Falha.isEmpty() && item.schema == TSchemaDFe::schprocNFe
                && Tools->LimpaDoc(item.resDFe.chDFe) == Tools->LimpaDoc(d.Chave))
                xml = item.XML;
        }
        // Put together now because mensagem still holds the SEFAZ text, and the cases below
        // overwrite it.
        const QString respostaSefaz = QStringLiteral("Resposta da SEFAZ: cStat %1 - %2").arg(cStat).arg(mensagem);
        if (xml.isEmpty()) {
            if (cStat == 656) {
                // Records the block with the same ult and max read above, so the queue does not
                // move. The searches and the next requests by key then see the 656 and wait.
                modelo->gravaNSU(ServicoNFe, 656, ult, max);
                mensagem = Linhas({QStringLiteral("A SEFAZ recusou por CONSUMO INDEVIDO (656)."),
                                   QStringLiteral("O CNPJ fica 1 hora sem poder consultar, e insistir antes reinicia "
                                                  "a contagem."),
                                   respostaSefaz});
            } else if (cStat == 0) {
                mensagem = Linhas({QStringLiteral("A SEFAZ não respondeu ao pedido do XML completo."),
                                   QStringLiteral("Confira a internet e peça de novo mais tarde.")});
            } else if (cStat == 137 || cStat == 138) {
                mensagem = Linhas({QStringLiteral("A SEFAZ ainda não liberou o XML completo desta nota."),
                                   QStringLiteral("Ele nasce da manifestação e pode demorar — peça de novo mais "
                                                  "tarde."),
                                   respostaSefaz});
            } else {
                mensagem = Linhas({QStringLiteral("A SEFAZ não entregou o XML completo desta nota."), respostaSefaz});
            }
            return false;
        }
        // A nota entregue passa pela mesma conferência da fila: a assinatura
        // do emitente e a resposta ligada a ela; a que não passa não é guardada.
        if (const documento::TDistribuidoConferido c = documento::ConfereDistribuido(xml); !c.Motivo.isEmpty()) {
            mensagem = Linhas({QStringLiteral("O XML que a SEFAZ entregou não passou na conferência e não foi guardado:"),
                               c.Motivo + QLatin1Char('.'), respostaSefaz});
            return false;
        }
        if (!modelo->gravaCompleta(d.Chave, xml)) return false;
        mensagem = QStringLiteral("XML completo baixado e guardado.");
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao baixar o XML completo: ") + TextoExcecaoNF(e);
        return false;
    }
}

// Puts the total before the lines, one per refused document. The list is expected to have items:
// with an empty one the text would announce zero refusals, which is why ConsultaDistribuicao tests
// it first.
QString TextoRecusasDFe(const QStringList& linhas)
{
    return Linhas(QStringList{QStringLiteral("%1 documento(s) RECUSADO(S): não puderam ser lidos ou não passaram na "
                                             "conferência (o schema oficial, a assinatura, o emitente). Ficam na lista "
                                             "como recusados, com o motivo, e a fila seguiu depois deles.")
                                  .arg(linhas.size())} +
                  linhas);
}

// Returning true means that the SEFAZ answered about this key, not that the note is authorized:
// the caller has to look at situacao.cStat. It only consults, without changing anything in the
// database.
bool ConsultaChaveNFe(const QString& chave, TSituacaoChaveNFe& situacao, QString& mensagem)
{
    situacao = TSituacaoChaveNFe();
    mensagem.clear();
    const QString limpa = Tools->LimpaDoc(chave);
    if (!ChaveValida(limpa)) {
        mensagem = QStringLiteral("Esta nota não tem chave de acesso válida para consultar na SEFAZ.");
        return false;
    }
    // The model inside the key chooses the component: 65 uses that of the NFC-e, and any other
    // value uses 55. The key was validated above, so these two digits exist.
    try {
        // O componente vive mais que quem solta o certificado dele.
        auto nfe = NovoComponenteNF(limpa.mid(20, 2).toInt() == 65 ? 65 : 55);
        TSoltaCertificadoDFe solta{nfe.get()};
        AtualizaStatus(QStringLiteral("Consultando a situação da nota na SEFAZ..."));
        TNFeConsulta& consulta = nfe->WebServices().NFeConsulta();
        QString falha;
        try {
            consulta.Clear();
            consulta.SetNFeChave(limpa);
            consulta.ExtrairEventos = false;
            consulta.Executar();
        } catch (const std::exception& e) {
            falha = TextoExcecaoNF(e);
        }
        situacao.cStat = consulta.cStat;
        situacao.xMotivo = CorrigeUTF8Duplo(consulta.xMotivo);
        // The failure matters only when there is no status. If the SEFAZ gave one, the answer is
        // used even if the call ended in an exception.
        if (situacao.cStat == 0) {
            mensagem = falha.isEmpty() ? QStringLiteral("A SEFAZ não respondeu à consulta.")
                                       : QStringLiteral("Não foi possível consultar a nota na SEFAZ: ") + falha;
            return false;
        }
        // A resposta é desta chave, ou não diz nada sobre a nota.
        const QString chaveResposta = Tools->LimpaDoc(consulta.protNFe().chDFe);
        // An answer without a key is accepted, since one without an authorization protocol may not
        // bring it. With a different key, situacao is cleared so that data of another note does
        // not reach the caller.
        if (!chaveResposta.isEmpty() && chaveResposta != limpa) {
            situacao = TSituacaoChaveNFe();
            mensagem = QStringLiteral("A SEFAZ respondeu sobre outra chave (%1): nada foi considerado.").arg(chaveResposta);
            return false;
        }
        // O protocolo de autorização (e o digVal da versão autorizada) vem do
        // protNFe; o do cancelamento fica à parte, sem tomar o lugar dele.
        const TProcDFe& autorizacao = consulta.protNFe();
        const bool cancelada = situacao.cStat == 101 || situacao.cStat == 151 || situacao.cStat == 155;
        situacao.nProt = autorizacao.nProt.trimmed();
        situacao.DigVal = autorizacao.digVal.trimmed();
        situacao.Registro = autorizacao.dhRecbto;
        // The general protocol of the answer fills in only for a note that is not cancelled. For a
        // cancelled one it may be that of the cancellation, and would pass for the authorization.
        if (situacao.nProt.isEmpty() && !cancelada) {
            situacao.nProt = consulta.Protocolo;
            situacao.Registro = consulta.dhRecbto;
        }
        // The cancellation is filled in only when its protocol differs from that of the
        // authorization. If both are equal, the answer did not bring a separate one and the
        // cancellation fields stay empty.
        if (cancelada && consulta.Protocolo.trimmed() != situacao.nProt) {
            situacao.NProtCancelamento = consulta.Protocolo.trimmed();
            situacao.RegistroCancelamento = consulta.dhRecbto;
        }
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao consultar a nota na SEFAZ: ") + TextoExcecaoNF(e);
        return false;
    }
}
