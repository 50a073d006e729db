/*
 * Holds the steps that fiscal document controllers share around a call to the bridge: ask, run,
 * then report. Callers pass the document's own parts as texts and callbacks, and nothing is kept
 * here between calls. The Opera functions preset the message, run the callback and give back its
 * result; where a loading layer is shown, TCarregandoDocumento holds it and its scope ends before
 * a warning opens. Other functions guard an action, such as deleting a draft or sending a month,
 * and return false as soon as a check or a question fails.
 */
#include "issuing/documento/controller.documento.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "platform/ArquivoPrivado.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QStringList>

namespace {

QString Linhas(const QStringList& linhas)
{
    return LinhasDocumento(linhas);
}

} // namespace

QString SemPonteFiscal()
{
    return QStringLiteral("A ponte fiscal não está disponível nesta estação.");
}

QString LinhasDocumento(const QStringList& linhas)
{
    return linhas.join(QStringLiteral("\r\n"));
}

void AvisaTransmissaoNaoAutorizada(const QString& titulo, const QString& documento, int cStat, int situacao,
                                   const QString& chave, const QString& motivo)
{
    // The order of the tests matters: a cStat above 0 wins whatever the key or situation, and a
    // blank key is tested before situation 1, so the last branch is left with documents that have
    // a key but no SEFAZ code.
    if (cStat > 0) {
        // A SEFAZ respondeu e recusou.
        Tools->Erro(titulo, QStringLiteral("cStat %1 - %2").arg(cStat).arg(motivo));
    } else if (chave.trimmed().isEmpty()) {
        // Nada foi montado nem enviado (a conferência recusou, por exemplo).
        Tools->Aviso(titulo, motivo);
    } else if (situacao == 1) {
        // Enviado sem desfecho: travado até a consulta, e o motivo diz o que fazer.
        Tools->Erro(titulo, motivo);
    } else {
        Tools->Erro(titulo, Linhas({motivo, QString(),
                                    QStringLiteral("O %1 NÃO foi transmitido e voltou para REJEITADO — dá para "
                                                   "corrigir e transmitir de novo.")
                                        .arg(documento),
                                    QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o "
                                                   "suporte.")}));
    }
}

void ExportaAutomaticoDocumento(const QString& pasta, const QString& modelos, int modelo, const QString& documento,
                                const TMostraCarregando& carregando, const TExportaDocumento& exporta)
{
    const QString destino = pasta.trimmed();
    if (destino.isEmpty()) return;
    // Commas around both sides make the match cover a whole entry: with modelos "57,67", model 57
    // looks for ",57," in ",57,67," and is found, while model 5 looks for ",5," and is not. Only
    // the outer spaces are trimmed, so a space after an inner comma would stop that entry from
    // matching.
    if (!(QStringLiteral(",") + modelos.trimmed() + QStringLiteral(",")).contains(QStringLiteral(",%1,").arg(modelo)))
        return;
    QString problema;
    {
        // O aviso só depois de a camada de espera sair da frente.
        TCarregandoDocumento camada(carregando, QStringLiteral("Exportando o XML e o PDF do %1...").arg(documento));
        // The document is already authorised at this point, so no exception from the copy may
        // reach the caller; it becomes text for the warning below.
        try {
            if (!QDir().mkpath(destino)) {
                problema = QStringLiteral("Não foi possível usar a pasta: ") + destino;
            } else {
                QString mensagem;
                if (!exporta(destino, mensagem)) problema = mensagem;
            }
        } catch (...) {
            problema = TextoDaExcecao(std::current_exception());
        }
    }
    if (!problema.isEmpty())
        Tools->Aviso(QStringLiteral("Exportação automática"),
                     Linhas({QStringLiteral("O %1 foi AUTORIZADO normalmente, mas a cópia automática do XML/PDF "
                                            "não saiu:")
                                 .arg(documento),
                             problema, QString(),
                             QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração.")}));
}

TCarregandoDocumento::TCarregandoDocumento(TMostraCarregando carregando, const QString& titulo)
    : FCarregando(std::move(carregando))
{
    // An empty function is accepted and simply means that there is no layer to show.
    if (FCarregando) FCarregando(true, titulo);
}

TCarregandoDocumento::~TCarregandoDocumento()
{
    // A destructor that lets an exception out ends the program, and this one may be running while
    // another exception unwinds, so a failure to hide the layer is swallowed.
    try {
        if (FCarregando) FCarregando(false, QString());
    } catch (...) {
    }
}

bool OperaComCarregando(const TMostraCarregando& carregando, const QString& titulo, QString& mensagem,
                        const std::function<bool(QString& mensagem)>& operacao)
{
    // Set before the call, so an operation that returns false without writing a reason still
    // leaves one. After a success the text may still be here, so it is only meaningful on false.
    mensagem = SemPonteFiscal();
    TCarregandoDocumento camada(carregando, titulo);
    return operacao(mensagem);
}

bool OperaNaRede(const TMostraCarregando& carregando, const QString& titulo, QString& mensagem,
                 const std::function<bool(QString& mensagem)>& operacao)
{
    mensagem = SemPonteFiscal();
    TCarregandoDocumento camada(carregando, titulo);
    bool ok = false;
    // The lambda writes ok and mensagem by reference, so both must outlive the wait. As operacao
    // runs outside the window's thread, it must not touch widgets.
    EsperaForaDaJanela(titulo, [&] { ok = operacao(mensagem); });
    return ok;
}

bool OperaOuAvisa(const QString& titulo, const std::function<bool(QString& mensagem)>& operacao)
{
    QString mensagem = SemPonteFiscal();
    const bool ok = operacao(mensagem);
    if (!ok) Tools->Aviso(titulo, mensagem);
    return ok;
}

bool ExportaParaPastaEscolhida(const QString& oque, const TMostraCarregando& carregando,
                               const TExportaDocumento& exporta)
{
    QString pasta;
    // Giving up and choosing a blank folder both end here without a warning. The trim serves only
    // this test: exporta receives the folder as it was chosen.
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar %1").arg(oque), pasta, true) ||
        pasta.trimmed().isEmpty())
        return false;
    QString mensagem;
    // The layer is gone when this returns, so the warning below does not open underneath it.
    const bool ok = OperaComCarregando(carregando, QStringLiteral("Exportando %1...").arg(oque), mensagem,
                                       [&](QString& m) { return exporta(pasta, m); });
    if (!ok) Tools->Aviso(QStringLiteral("Exportação d%1").arg(oque), mensagem);
    return ok;
}

bool PedeJustificativaDocumento(const QString& titulo, const QString& pergunta, QString& texto)
{
    // Repeats until the text is long enough or the user gives up. The trimmed attempt stays in
    // texto, so the next round starts from what was already typed.
    for (;;) {
        if (!Tools->InputTexto(pergunta, texto, false, false, false)) return false;
        texto = texto.trimmed();
        // A SEFAZ conta caracteres, não unidades de UTF-16 nem bytes.
        const int tamanho = int(texto.toUcs4().size());
        // Counted by code point after trimming: 14 letters and one emoji make 15 and pass,
        // although UTF-16 stores 16 units; 14 letters and trailing spaces make 14 and are asked
        // for again.
        if (tamanho >= 15) return true;
        Tools->Aviso(titulo, Linhas({QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres."),
                                     QStringLiteral("A sua tem %1 — escreva o motivo por extenso.").arg(tamanho)}));
    }
}

QString IdadeDaAutorizacao(const QDateTime& autorizacao, const std::function<QDateTime()>& agora,
                           const QString& autorizado)
{
    if (!autorizacao.isValid()) return QStringLiteral("Sem data de autorização gravada.");
    // A data gravada é a hora do relógio do estado da empresa: compara com o
    // agora desse mesmo relógio, em qualquer fuso da máquina.
    const auto relogio = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
    // Both times are relabelled as UTC without converting them, so only the clock readings count:
    // 10:00 to 11:30 on the same day is 5400 s, or 1.5 hours.
    const double horas = double(relogio(autorizacao).secsTo(relogio(agora()))) / 3600.0;
    if (horas < 24)
        return QStringLiteral("%1 há %2 hora(s).").arg(autorizado, Tools->FormataValor(horas, 1, false));
    // The cast drops the fraction, so days are complete ones: 47 hours / 24 = 1.96 gives 1 day,
    // and exactly 24 hours is the first value shown in days.
    return QStringLiteral("%1 há %2 dia(s).").arg(autorizado).arg(qint64(horas / 24));
}

QStringList QueFazerNaSituacao(const QString& documento, int numero, int situacao)
{
    const QString doc = QStringLiteral("O %1 nº %2").arg(documento).arg(numero);
    // Situations 4, 5 and 6 and unknown codes give a single line, while the others add a second
    // one with the next step. Callers must therefore not count on a fixed number of lines.
    switch (situacao) {
    case 0:
        return {doc + QStringLiteral(" está em RASCUNHO: ainda não foi à SEFAZ."),
                QStringLiteral("Confira os dados e use Transmitir; se ele não vai ser usado, Excluir.")};
    case 1:
        return {doc + QStringLiteral(" foi enviado à SEFAZ e a resposta não chegou."),
                QStringLiteral("Use Consultar: a consulta traz a situação dele na SEFAZ (e Transmitir pergunta antes "
                               "de mandar de novo).")};
    case 2:
        return {doc + QStringLiteral(" está AUTORIZADO: o número está usado na SEFAZ."),
                QStringLiteral("Se ele não vale mais, use Cancelar, dentro do prazo da SEFAZ.")};
    case 3:
        return {doc + QStringLiteral(" foi REJEITADO pela SEFAZ: ele não foi autorizado, e não há o que cancelar "
                                     "nem excluir (o número continua reservado para ele)."),
                QStringLiteral("Corrija o que a SEFAZ apontou (o motivo está na lista) e use Transmitir: ele vai de "
                               "novo, assinado com os dados corrigidos, e o número se fecha com a autorização.")};
    case 4: return {doc + QStringLiteral(" está CANCELADO na SEFAZ: ele fica guardado como está.")};
    case 5: return {doc + QStringLiteral(" foi DENEGADO pela SEFAZ: ele fica guardado como está.")};
    case 6: return {doc + QStringLiteral(" está ENCERRADO: ele fica guardado como está.")};
    case 7:
        return {doc + QStringLiteral(" foi autorizado na SEFAZ com OUTRO CONTEÚDO: o número está usado lá."),
                QStringLiteral("Baixe o XML autorizado pela chave no portal da SEFAZ (ou peça-o a quem o emitiu) e "
                               "use Importar XMLs na tela da lista: ele toma o lugar da versão guardada.")};
    default: return {doc + QStringLiteral(" está numa situação desconhecida; use Consultar.")};
    }
}

bool ExcluiRascunho(const QString& titulo, const TExclusaoRascunho& r)
{
    // The Rascunho flag alone decides; Situacao only shapes the refusal. With -1 the notice opens
    // by saying that the document is no longer a draft; with 2 it keeps the general rule, then a
    // blank line and the advice for an authorised document.
    if (!r.Rascunho) {
        QStringList linhas{QStringLiteral("Só o %1 em RASCUNHO pode ser excluído.").arg(r.Documento)};
        if (r.Situacao < 0)
            linhas.prepend(QStringLiteral("O %1 nº %2 não está mais em rascunho.").arg(r.Documento).arg(r.Numero));
        else
            linhas << QString() << QueFazerNaSituacao(r.Documento, r.Numero, r.Situacao);
        Tools->Aviso(titulo, Linhas(linhas));
        return false;
    }
    QStringList pergunta{QStringLiteral("Excluir o %1 nº %2 (série %3, modelo %4)?")
                             .arg(r.Documento)
                             .arg(r.Numero)
                             .arg(r.Serie)
                             .arg(r.Modelo)};
    if (r.Espacado) pergunta << QString();
    pergunta << QStringLiteral("Somente o Suporte pode excluir %1 devido à numeração.").arg(r.Documento) << QString()
             << QStringLiteral("A exclusão é DEFINITIVA e não há como voltar atrás.");
    if (!Tools->Confirma(titulo, Linhas(pergunta))) return false;
    // Support is asked for only after the user has confirmed, and the deletion runs only after
    // both, so giving up at either point changes nothing.
    if (!PodeSuporte(QStringLiteral("excluir o %1 nº %2").arg(r.Documento).arg(r.Numero))) return false;
    // Exclui has to be set whenever Rascunho is true, since calling an empty std::function throws.
    if (r.Exclui()) {
        Tools->Sucesso(QStringLiteral("%1 nº %2 excluído.").arg(r.Documento).arg(r.Numero));
        return true;
    }
    Tools->Aviso(titulo,
                 QStringLiteral("O %1 não foi excluído — confira se ele ainda está em rascunho.").arg(r.Documento));
    return false;
}

bool MostraDesfechoConsulta(const QString& titulo, const QString& mensagem, const TDesfechoConsulta& d,
                            const std::function<bool()>& grava)
{
    if (!d.Respondeu) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    // grava runs only when Gravar is set, so it may be empty otherwise. It comes before the
    // outcome is shown, so that a success is not announced for an answer that was not stored.
    if (d.Gravar && !grava()) {
        QStringList linhas{mensagem};
        if (d.Espacado) linhas << QString();
        linhas << QStringLiteral("A resposta da SEFAZ NÃO foi gravada: %1 mudou de situação durante a consulta.")
                      .arg(d.Documento);
        Tools->Aviso(titulo, Linhas(linhas));
        // Still true: the result tells whether SEFAZ answered, not whether the answer was stored.
        return true;
    }
    if (d.Sucesso) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return true;
}

bool ConfereMesInteiro(const QString& titulo, const QDate& inicio, const QDate& fim, QDate& primeiro, QDate& ultimo)
{
    primeiro = QDate(inicio.year(), inicio.month(), 1);
    // One month forward and one day back finds the last day whatever the month's length: a start
    // of 10/02/2024 gives 01/02/2024, then 01/03/2024, then 29/02/2024.
    ultimo = primeiro.addMonths(1).addDays(-1);
    // Both ends must match, so 01/02 to 31/03 is refused as well as 10/02 to 29/02. The two output
    // dates are filled in even on refusal, and the notice suggests them.
    if (inicio == primeiro && fim == ultimo) return true;
    Tools->Aviso(titulo, Linhas({QStringLiteral("O envio para a contabilidade é sempre de UM MÊS INTEIRO."), QString(),
                                 QStringLiteral("Ajuste o período para %1 a %2 (ou para o mês que quiser mandar) e "
                                                "tente de novo.")
                                     .arg(primeiro.toString(QStringLiteral("dd/MM/yyyy")),
                                          ultimo.toString(QStringLiteral("dd/MM/yyyy")))}));
    return false;
}

bool ConfirmaEnvioDoMes(const QString& titulo, const QString& mes, const QString& descricao, const QDate& ultimo,
                        const QString& email, const std::function<bool(QDateTime& quando)>& ultimoEnvio)
{
    QDateTime quando;
    // Without an earlier send, ultimoEnvio returns false and the first question is skipped; quando
    // is read only when it returned true.
    if (ultimoEnvio(quando) &&
        !Tools->Confirma(titulo, Linhas({QStringLiteral("Os XMLs de %1 (%2) JÁ foram enviados em %3.")
                                             .arg(mes, descricao, quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                                         QString(), QStringLiteral("Mandar de novo?")})))
        return false;
    // The comparison with ultimo is strict, so the last day itself still counts as an unfinished
    // month. Once the month is over, that line stays in the message as an empty one.
    return Tools->Confirma(titulo,
                           Linhas({QStringLiteral("Enviar os XMLs de %1 (%2) para a contabilidade?").arg(mes, descricao),
                                   QStringLiteral("Para: ") + email,
                                   QDate::currentDate() > ultimo ? QString()
                                                                 : QStringLiteral("Atenção: este mês ainda não terminou."),
                                   QString(), QStringLiteral("Vai um .zip com os XMLs do mês e um relatório do período.")}));
}

bool CompactaPacote(const QString& pasta, const QString& zip, QString& mensagem)
{
    // Os XMLs levam dados dos clientes: os arquivos do pacote, e o próprio
    // pacote, ficam só do dono.
    QStringList arquivos;
    // Takes only the files directly in the folder, not those in subfolders. The list is complete
    // before the zip is created, so a new zip written to this same folder would not include
    // itself.
    for (const QFileInfo& fi : QDir(pasta).entryInfoList(QDir::Files, QDir::Name)) {
        QFile::setPermissions(fi.absoluteFilePath(), PermissoesArquivoPrivado);
        arquivos << fi.absoluteFilePath();
    }
    bool compactou = false;
    try {
        compactou = Tools->Compacta(arquivos, zip, nullptr);
    } catch (...) {
        compactou = false;
    }
    // A zip that cannot be restricted to its owner counts as a failure, even though it was
    // written, because it holds the same customer data as the XMLs.
    if (compactou && !QFile::setPermissions(zip, PermissoesArquivoPrivado)) compactou = false;
    if (!compactou) mensagem = QStringLiteral("Não foi possível compactar os XMLs do período.");
    return compactou;
}
