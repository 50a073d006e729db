/*
 * Carries out the NF operations the user starts, such as cancelling, voiding numbers, correcting,
 * deleting, linking sales, e-mailing and importing. A typical operation loads the note, refuses
 * what its state forbids, asks for confirmation and a justification, calls the bridge inside a
 * TCarregando block and shows the message that came back. The bridge and the window are shared
 * pointers for the whole program, set through DefinePonteNF and DefineJanelaNF, and either may be
 * empty. The end of the code holds the fallback behaviour of IPonteNF and the public access
 * functions.
 */
#include "issuing/nfe/controller.nf_fluxos.h"
#include "issuing/documento/model.documento_comum.h"

namespace ControleNF {

const QString Quebra = QStringLiteral("\r\n");

// Returns a reference to a static created on first use, so DefinePonteNF can assign through it and
// no start-up order matters. It is empty until then, and callers have to test it.
std::shared_ptr<IPonteNF>& Ponte()
{
    static std::shared_ptr<IPonteNF> ponte;
    return ponte;
}

std::shared_ptr<IJanelaNF>& Janela()
{
    static std::shared_ptr<IJanelaNF> janela;
    return janela;
}

QString Linhas(const QStringList& linhas)
{
    return LinhasDocumento(linhas);
}

// Counts instead of keeping a flag because operations can overlap: two started and one ended
// leaves 1, still busy. It is a plain int without a lock.
int& OperacoesEmAndamento()
{
    static int n = 0;
    return n;
}

TMostraCarregando Carregando()
{
    return [](bool liga, const QString& situacao) {
        // The count moves before the window is told, and also when there is no window, so
        // OperacaoNFEmAndamento does not depend on one. Each call with true needs a matching call
        // with false, or the program stays busy for good.
        if (liga) ++OperacoesEmAndamento();
        else --OperacoesEmAndamento();
        if (Janela()) Janela()->Carregando(liga, situacao);
    };
}

// The operations start their mensagem with this text. If no bridge is set, nothing overwrites it
// and the ordinary failure branch shows it.
const QString SemPonte = SemPonteFiscal();

int PrazoBalcaoMs(int segundos)
{
    // Limiting comes before the conversion to milliseconds, so an extreme setting never enters the
    // multiplication.
    return std::clamp(segundos, IConfigFiscal::PrazoBalcaoMinimo, IConfigFiscal::PrazoBalcaoMaximo) * 1000;
}

bool TNFController::Imprime(int id, int formato)
{
    // With no bridge the && stops and yields false without a call. The lambda copies its
    // arguments, so it does not depend on this method's variables.
    return OperaOuAvisa(QStringLiteral("Impressão da NF"), [=](QString& mensagem) {
        return Ponte() && Ponte()->ImprimeNF(id, formato, mensagem);
    });
}

// True means refused and already explained to the user, so the caller only has to leave. The first
// matching case decides the text. acao is a participle that completes the sentence, such as
// "inutilizada" or "excluída".
bool TNFController::RecusaComVersaoAberta(const INF& nf, const QString& titulo, const QString& acao)
{
    const int id = nf.GetID();
    // Substituída na venda: ela não vai mais à SEFAZ; o programa decide
    // entre o cancelamento por substituição e a inutilização do número.
    int substituta = 0;
    // Comes first so that a replaced note gets its own explanation and not the general advice to
    // consult it. The call also fills substituta, which the text needs.
    if (NFSubstituidaPendente(id, substituta)) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("A NFC-e nº %1 foi enviada à SEFAZ e ficou sem resposta: ela pode "
                                                    "estar AUTORIZADA, e por isso não pode ser %2.")
                                         .arg(nf.GetNNF())
                                         .arg(acao),
                                     QString(), TextoNFSubstituida(substituta)}));
        return true;
    }
    if (NFAguardandoConfirmacao(id)) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("A NF nº %1 foi ENVIADA à SEFAZ e aguarda a confirmação: a resposta não "
                                            "chegou, e ela pode estar AUTORIZADA.")
                                 .arg(nf.GetNNF()),
                             QString(),
                             QStringLiteral("Por isso ela não pode ser %1 agora: o número dela pode estar usado na "
                                            "SEFAZ.")
                                 .arg(acao),
                             QStringLiteral("Use Consultar: a consulta mostra se a SEFAZ a autorizou. Se a SEFAZ não "
                                            "a tiver, Transmitir manda o MESMO documento de novo.")}));
        return true;
    }
    if (NFComEnvioPendente(id)) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("A NFC-e nº %1 foi emitida em CONTINGÊNCIA e o DANFCe já está com o "
                                            "consumidor: ela aguarda a transmissão, que o programa faz sozinho.")
                                 .arg(nf.GetNNF()),
                             QString(),
                             QStringLiteral("Por isso ela não pode ser %1: o número dela está usado. Se a venda não "
                                            "valer, cancele a nota depois de autorizada.")
                                 .arg(acao)}));
        return true;
    }
    return false;
}

// Gives the callers a single test: null means not found and already reported. The model signals a
// missing note by ID 0, so the object itself is not null at that point.
std::shared_ptr<INF> TNFController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (nf->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("NF não encontrada!"));
        return nullptr;
    }
    return nf;
}

bool TNFController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento da NF");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    // The clock is passed as a function, which leaves it to IdadeDaAutorizacao to read the time in
    // the company's state if it needs it.
    const QString idade = IdadeDaAutorizacao(
        nf->GetDATA_AUTORIZACAO(), [this] { return AgoraNaUF(Config->GetUF()); }, QStringLiteral("Autorizada"));
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar a NF nº %1 na SEFAZ?").arg(nf->GetNNF()), idade, QString(),
                                         QStringLiteral("O cancelamento é DEFINITIVO e a venda ficará sem nota.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa do cancelamento"), justificativa))
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        // The inner block ends the loading notice before the result dialog opens. The same shape
        // is used by the other SEFAZ operations below.
        const QString espera = QStringLiteral("Cancelando a NF nº %1 na SEFAZ...").arg(nf->GetNNF());
        TCarregando carregando(espera);
        // The local copy keeps this bridge alive until the work is done, even if DefinePonteNF
        // replaces the shared one meanwhile.
        const auto ponte = Ponte();
        // The lambda writes ok and mensagem by reference, and both are read right after the block,
        // so EsperaForaDaJanela must return only when the lambda has finished.
        if (ponte) EsperaForaDaJanela(espera, [&] {
            ok = ponte->CancelaNF(id, justificativa, mensagem);
            // A refused cancellation ends here, so the sale keeps its note. The link is removed
            // only once SEFAZ has accepted.
            if (!ok) return;
            NovoNFModel()->desvinculaVenda(id);
            try {
                TRetornoNF retorno;
                QString msgConsulta;
                // Only a result in this range is stored; anything else leaves the note as it was.
                // The test depends on the numeric order of the sn constants, so a new one placed
                // between these two would be accepted as well.
                if (ponte->ConsultaNF(id, retorno, msgConsulta) && retorno.Situacao >= snAutorizada &&
                    retorno.Situacao <= snDenegada)
                    NovoNFModel()->gravaConsulta(id, retorno);
            } catch (...) {
                // A consulta depois do cancelamento é só para atualizar a nota.
            }
        });
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("NF CANCELADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TNFController::Inutiliza(int id)
{
    const QString titulo = QStringLiteral("Inutilização de numeração");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    const QString serie = nf->GetSERIE().trimmed();
    // The refusals come before the question and the justification, so the user does not write a
    // text for a request that cannot go ahead.
    if (RecusaComVersaoAberta(*nf, titulo, QStringLiteral("inutilizada"))) return false;
    // Looks at the return code stored in the note, without asking SEFAZ again.
    if (nf->GetCSTAT() == 539) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("O número %1 (série %2) já foi usado por OUTRO documento na SEFAZ —").arg(nf->GetNNF()).arg(serie),
                             QStringLiteral("foi isso que gerou a rejeição 539 nesta NF."), QString(),
                             QStringLiteral("Número usado NÃO pode ser inutilizado, e ele também não é buraco na sequência:"),
                             QStringLiteral("a numeração está fechada pelo documento que a ocupou."), QString(),
                             QStringLiteral("Para esta NF sair: Editar, trocar o Número por um livre e Transmitir.")}));
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Inutilizar a numeração %1 (série %2, modelo %3) na SEFAZ?")
                                             .arg(nf->GetNNF())
                                             .arg(serie)
                                             .arg(nf->GetMODELO()),
                                         QString(),
                                         QStringLiteral("Este número NUNCA MAIS poderá ser usado, e a NF fica só como histórico.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa da inutilização"), justificativa))
        return false;
    // The method returns false both when the bridge is absent and when SEFAZ refuses; only the
    // message differs.
    QString mensagem = SemPonte;
    bool ok = false;
    {
        const QString espera = QStringLiteral("Inutilizando a numeração %1 na SEFAZ...").arg(nf->GetNNF());
        TCarregando carregando(espera);
        if (const auto ponte = Ponte())
            EsperaForaDaJanela(espera, [&] { ok = ponte->InutilizaNF(id, justificativa, mensagem); });
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Numeração INUTILIZADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

// Sends the request without asking anything or checking the range itself.
// PerguntaEInutilizaNumeracao does both before calling it, and a direct caller has to do the same.
bool TNFController::InutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                                       const QString& justificativa)
{
    const QString titulo = QStringLiteral("Inutilização de numeração");
    // Both ends belong to the range: 5 and 5 is shown as "5", 5 and 8 as "5 a 8".
    const QString faixa = inicio == fim ? QString::number(inicio) : QStringLiteral("%1 a %2").arg(inicio).arg(fim);
    QString mensagem = SemPonte;
    bool ok = false;
    {
        const QString espera = QStringLiteral("Inutilizando a numeração %1 na SEFAZ...").arg(faixa);
        TCarregando carregando(espera);
        if (const auto ponte = Ponte())
            EsperaForaDaJanela(espera, [&] {
                ok = ponte->InutilizaNumeracaoNF(modelo, serie, inicio, fim, justificativa, mensagem);
            });
    }
    if (ok)
        Tools->Sucesso(Linhas({QStringLiteral("Numeração %1 (série %2, modelo %3) INUTILIZADA na SEFAZ.")
                                   .arg(faixa, serie.trimmed())
                                   .arg(modelo),
                               mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TNFController::PerguntaEInutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                                                const QString& porque)
{
    const QString titulo = QStringLiteral("Inutilização de numeração");
    const QString faixa = inicio == fim ? QString::number(inicio) : QStringLiteral("%1 a %2").arg(inicio).arg(fim);
    // A recusa vem antes da pergunta e da justificativa: o número que tem NF
    // na lista (ou é de quem grava a nota agora, ou já foi inutilizado) não
    // chega a ser perguntado. O pedido à SEFAZ confere de novo.
    QString recusa;
    try {
        recusa = RecusaInutilizacaoSemNF(modelo, serie, inicio, fim);
    } catch (const std::exception& e) {
        // If the check itself fails the answer is no: without knowing whether the number is in
        // use, nothing is sent.
        Tools->Erro(titulo, QStringLiteral("Não foi possível conferir a numeração. Nada foi inutilizado.\r\nErro: ") +
                                TextoErro(e));
        return false;
    }
    if (!recusa.isEmpty()) {
        Tools->Aviso(titulo, recusa);
        return false;
    }
    QStringList linhas;
    // The reason is optional. When there is one, it leads the question, followed by a blank line.
    if (!porque.isEmpty()) linhas << porque << QString();
    linhas << QStringLiteral("Inutilizar a numeração %1 (série %2, modelo %3) na SEFAZ?")
                  .arg(faixa, serie.trimmed())
                  .arg(modelo)
           << QString()
           << (inicio == fim ? QStringLiteral("Este número NUNCA MAIS poderá ser usado.")
                             : QStringLiteral("Estes números NUNCA MAIS poderão ser usados."));
    if (!Tools->Confirma(titulo, Linhas(linhas))) return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa da inutilização"), justificativa))
        return false;
    // Reached only after the check, the confirmation and the justification have all passed; this
    // call sends the request and reports the outcome.
    return InutilizaNumeracao(modelo, serie, inicio, fim, justificativa);
}

bool TNFController::CartaCorrecao(int id)
{
    const QString titulo = QStringLiteral("Carta de correção");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    // Model and state are tested before the sequence number is looked up, so the question is asked
    // only for an authorised NF-e 55.
    if (nf->GetMODELO() != 55) {
        Tools->Aviso(titulo, QStringLiteral("A carta de correção só existe para a NF-e modelo 55!"));
        return false;
    }
    if (nf->GetSITUACAO() != snAutorizada) {
        Tools->Aviso(titulo, QStringLiteral("Somente NF AUTORIZADA aceita carta de correção!"));
        return false;
    }
    // This number serves the question alone. The bridge is not given it, so the text may differ
    // from the final sequence if another letter is registered in between.
    const int n = NovoNFEventoModel()->proximaSequencia(id, 2);
    if (!Tools->Confirma(titulo,
                         Linhas({QStringLiteral("Enviar a %1ª carta de correção da NF nº %2?").arg(n).arg(nf->GetNNF()), QString(),
                                 QStringLiteral("Cada carta fica registrada na SEFAZ e a nova NÃO substitui as anteriores."),
                                 QString(),
                                 QStringLiteral("A carta corrige ERRO DE REDAÇÃO. Ela não pode corrigir valor, base de cálculo,"),
                                 QStringLiteral("alíquota ou quantidade, não pode trocar o remetente nem o destinatário, e não"),
                                 QStringLiteral("pode mudar a data de emissão ou de saída.")})))
        return false;
    QString texto;
    // texto lives outside the loop, so after a refusal the same variable goes back to InputMemo
    // and the user's words are not thrown away.
    for (;;) {
        if (!Tools->InputMemo(QStringLiteral("Texto da correção"), texto, 15, 1000)) return false;
        // Cleaning comes before counting, because it can shorten the text: what passed the minimum
        // in the box may fall below it here.
        texto = Tools->LimpaTexto(texto, true, 1000);
        // Counts whole characters, not UTF-16 units. Thirteen letters and one emoji give size() 15
        // but only 14 here, so the text is refused.
        const int tamanho = int(texto.toUcs4().size());
        if (tamanho >= 15) break;
        Tools->Aviso(titulo, Linhas({QStringLiteral("A SEFAZ exige texto de NO MÍNIMO 15 caracteres."),
                                     QStringLiteral("O seu ficou com %1 — escreva a correção por extenso.").arg(tamanho)}));
    }
    QString mensagem = SemPonte;
    bool ok = false;
    {
        const QString espera = QStringLiteral("Enviando a carta de correção da NF nº %1...").arg(nf->GetNNF());
        TCarregando carregando(espera);
        if (const auto ponte = Ponte())
            EsperaForaDaJanela(espera, [&] { ok = ponte->CartaCorrecaoNF(id, texto, mensagem); });
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Carta de correção REGISTRADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

// idEvento picks the event of note id; both go to the bridge together with the type.
bool TNFController::ImprimeEvento(int id, int idEvento, int tipo)
{
    return OperaOuAvisa(QStringLiteral("Documento do evento"), [=](QString& mensagem) {
        return Ponte() && Ponte()->ImprimeEventoNF(id, idEvento, tipo, mensagem);
    });
}

bool TNFController::ExportaEvento(int id, int idEvento, int tipo)
{
    // The folder is chosen inside the helper, which hands it to the lambda. Carregando() goes
    // along so that the export also counts as an operation in progress.
    return ExportaParaPastaEscolhida(QStringLiteral("o evento"), Carregando(),
                                     [=](const QString& pasta, QString& mensagem) {
                                         return Ponte() && Ponte()->ExportaEventoNF(id, idEvento, tipo, pasta, mensagem);
                                     });
}

bool TNFController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão da NF");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    const int situacao = nf->GetSITUACAO();
    // Tested ahead of the general state check, whose text speaks of cancelling an authorised note
    // and would not fit this case.
    if (situacao == snOutroConteudo) {
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("A NF nº %1 foi autorizada na SEFAZ com OUTRO CONTEÚDO: o número e a chave "
                                            "dela estão usados lá, e ela não pode ser excluída.")
                                 .arg(nf->GetNNF()),
                             QString(),
                             DocumentoComum::AvisoOutroConteudo(QString(), QString(), QString()).last()}));
        return false;
    }
    // Runs before the state test, so a note still waiting for SEFAZ gets the explanation of its
    // own case and not the general rule about drafts.
    if (RecusaComVersaoAberta(*nf, titulo, QStringLiteral("excluída"))) return false;
    // Only these two states continue; every other one, including any added later, is refused by
    // default.
    if (situacao != snRascunho && situacao != snRejeitada) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("A NF nº %1 não está em rascunho nem rejeitada.").arg(nf->GetNNF()), QString(),
                                     QStringLiteral("Só a NF em RASCUNHO ou REJEITADA pode ser excluída: nota que a SEFAZ"),
                                     QStringLiteral("AUTORIZOU se CANCELA, não se apaga.")}));
        return false;
    }
    QStringList pergunta = {QStringLiteral("Excluir a NF nº %1 (série %2, modelo %3)?")
                                .arg(nf->GetNNF())
                                .arg(nf->GetSERIE().trimmed())
                                .arg(nf->GetMODELO()),
                            QString(), QStringLiteral("Somente o Suporte pode excluir NFs devido à numeração."), QString(),
                            QStringLiteral("A exclusão é DEFINITIVA: o cabeçalho, os itens, os pagamentos, as duplicatas e"),
                            QStringLiteral("os volumes desta nota saem do banco, e não há como voltar atrás.")};
    // A rejected note holds a number that may never have been used at SEFAZ. Deleting it removes
    // the trace of that number, so the question advises voiding it first.
    if (situacao == snRejeitada)
        pergunta << QString() << QStringLiteral("ATENÇÃO: esta NF está REJEITADA, e o número %1 é o dela.").arg(nf->GetNNF())
                 << QStringLiteral("Se esse número NÃO foi ocupado por outro documento na SEFAZ, INUTILIZE antes de")
                 << QStringLiteral("excluir — senão fica buraco na numeração sem explicação para o fisco.");
    if (!Tools->Confirma(titulo, Linhas(pergunta))) return false;
    // Permission is asked only after the user has confirmed, so giving up never reaches the
    // support check. The text tells what the permission is for.
    if (!PodeSuporte(QStringLiteral("excluir a NF nº %1").arg(nf->GetNNF()))) return false;
    // The state was read before the dialogs and may have changed since. The result of exclui is
    // therefore what decides, and a refusal there gets its own message.
    if (NovoNFModel()->exclui(id)) {
        Tools->Sucesso(QStringLiteral("NF nº %1 excluída.").arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("A NF não foi excluída — confira se ela ainda está em rascunho ou rejeitada."));
    return false;
}

bool TNFController::VinculaVenda(int id, int idVenda)
{
    const QString titulo = QStringLiteral("Vínculo da venda");
    // Without two positive ids there is nothing to link, and the method leaves without a message.
    if (id <= 0 || idVenda <= 0) return false;
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    int outra = 0, modelo = 0, numero = 0;
    QDate data;
    auto nfModel = NovoNFModel();
    if (nfModel->vendaVinculada(idVenda, outra, modelo, numero, data)) {
        // Asking for a link that already exists counts as success, so repeating the operation does
        // no harm and shows no question.
        if (outra == id) return true;
        if (Tools->Confirma(titulo,
                            Linhas({QStringLiteral("A venda nº %1 já está vinculada à NF nº %2 (modelo %3, de %4).")
                                        .arg(idVenda)
                                        .arg(numero)
                                        .arg(modelo)
                                        .arg(data.toString(QStringLiteral("dd/MM/yyyy"))),
                                    QString(),
                                    QStringLiteral("A mesma venda não pode estar em duas notas. Para trazê-la para esta NF é"),
                                    QStringLiteral("preciso desvincular na outra primeiro — e desvincular é do Suporte."),
                                    QString(), QStringLiteral("Abrir essa NF?")})))
            NovoNFController()->ID(outra).Modelo(modelo).AbreLista();
        // False whether or not the user opens the other note: in both cases this link was not
        // made.
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Vincular a venda nº %1 à NF nº %2 (série %3, modelo %4)?")
                                             .arg(idVenda)
                                             .arg(nf->GetNNF())
                                             .arg(nf->GetSERIE().trimmed())
                                             .arg(nf->GetMODELO()),
                                         QString(), QStringLiteral("Depois de vinculada, só o Suporte pode desfazer.")})))
        return false;
    // The model can still refuse after the earlier check, so success is reported from its answer
    // and not assumed.
    if (nfModel->vincula(id, idVenda)) {
        Tools->Sucesso(QStringLiteral("Venda nº %1 vinculada à NF nº %2.").arg(idVenda).arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("Não foi possível vincular a venda à NF!"));
    return false;
}

bool TNFController::DesvinculaVenda(int id, int idVenda)
{
    const QString titulo = QStringLiteral("Vínculo da venda");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (!SuporteLiberado())
        Tools->Aviso(titulo, Linhas({QStringLiteral("Somente o Suporte pode DESVINCULAR uma venda."), QString(),
                                     QStringLiteral("Vincular é do usuário; desfazer o vínculo não, porque a venda volta a poder"),
                                     QStringLiteral("receber outra nota e esta NF fica sem a venda que ela documenta.")}));
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Desvincular a venda nº %1 da NF nº %2?").arg(idVenda).arg(nf->GetNNF()),
                                         QString(),
                                         QStringLiteral("A NF continua existindo do mesmo jeito — só deixa de apontar para a venda.")})))
        return false;
    if (!PodeSuporte(QStringLiteral("desvincular a venda da NF nº %1").arg(nf->GetNNF()))) return false;
    // The link is removed by the id of the note; idVenda appears only in the texts shown to the
    // user.
    if (NovoNFModel()->desvinculaVenda(id)) {
        Tools->Sucesso(QStringLiteral("Venda nº %1 desvinculada da NF nº %2.").arg(idVenda).arg(nf->GetNNF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("Não foi possível desvincular a venda!"));
    return false;
}

// Creates an empty note that holds only a number, its key and a date. On return id has three
// outcomes: the new note with true, an existing note with false, or 0 when nothing was found or
// created.
bool TNFController::GeraChave(int modelo, int serie, int numero, const QDate& periodo, int& id)
{
    const QString titulo = QStringLiteral("Gerador de chaves");
    id = 0;
    QString chave;
    QString mensagem = SemPonte;
    // Without a bridge the second half is not evaluated, and mensagem still holds the text about
    // its absence.
    if (!Ponte() || !Ponte()->GeraChaveNF(modelo, serie, numero, periodo, chave, mensagem)) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    auto nfModel = NovoNFModel();
    // The search is by the complete key, so it finds only a note whose key is identical. A clash
    // on the number alone can still surface later, when the note is stored.
    const int existente = nfModel->idPorChave(chave);
    if (existente > 0) {
        // The id is filled in although the method returns false, so the caller can take the user
        // to the note that already exists.
        id = existente;
        Tools->Aviso(titulo, Linhas({QStringLiteral("Esta numeração JÁ está no sistema:"), chave, QString(),
                                     QStringLiteral("Nada foi criado — a NF que já existia continua como está.")}));
        return false;
    }
    const QString mes = periodo.toString(QStringLiteral("MM/yyyy"));
    if (!Tools->Confirma(titulo,
                         Linhas({QStringLiteral("Criar a numeração %1, série %2, modelo %3, de %4?")
                                     .arg(numero)
                                     .arg(serie)
                                     .arg(modelo)
                                     .arg(mes),
                                 QStringLiteral("Chave: ") + chave, QString(),
                                 QStringLiteral("Ela nasce SEM ITENS e SEM VALOR: é só o número, a chave e a data."),
                                 QStringLiteral("Rode o CONSULTAR nela para a SEFAZ dizer o que aconteceu com esse número.")})))
        return false;

    std::shared_ptr<INF> nf;
    nfModel->novaNF(modelo, nf);
    nf->SetID_CLIENTE(0);
    nf->SetMODELO(int16_t(modelo));
    nf->SetSERIE(QString::number(serie));
    nf->SetNNF(numero);
    nf->SetCHAVE(chave);
    nf->SetNATOP(QStringLiteral("NUMERACAO GERADA - SEM DOCUMENTO"));
    // Only month and year of periodo are used: the 17th becomes the 1st of the same month. The
    // closing message names that month because the list is filtered by period.
    nf->SetDATA_EMISSAO(QDate(periodo.year(), periodo.month(), 1));
    // Null dates and times mark these fields as unknown instead of giving them the current moment.
    nf->SetHORA_EMISSAO(QTime());
    nf->SetDATA_SAI_ENT(QDate());
    nf->SetHORA_SAI_ENT(QTime());
    nf->SetTPEMIS(1);
    nf->SetCRT(int16_t(Config->GetRegime()));
    nf->SetTPAMB(Config->GetNFAmbienteProducao() ? 1 : 2);
    // The real state is not known yet. The note waits as in transmission, with no return code or
    // protocol, until Consultar brings the answer from SEFAZ.
    nf->SetSITUACAO(snTransmitindo);
    nf->SetCSTAT(0);
    nf->SetXMOTIVO(QStringLiteral("Numeracao criada pelo Gerador de Chaves - situacao real ainda nao consultada na SEFAZ."));
    nf->SetNPROT(QString());
    nf->SetXML(QString());
    int novo = 0;
    try {
        // Storing can fail in two ways, by returning false or by throwing. Both leave id at 0,
        // because it is assigned only after success.
        if (!nfModel->importa(nf, novo)) {
            Tools->Aviso(titulo, QStringLiteral("Não foi possível gravar a numeração."));
            return false;
        }
    } catch (const std::exception& e) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("Não deu para criar a numeração %1 da série %2 (modelo %3).")
                                         .arg(numero)
                                         .arg(serie)
                                         .arg(modelo),
                                     QStringLiteral("O motivo mais provável é que esse número já exista no sistema, "
                                                    "cadastrado em outro mês."),
                                     QString(), TextoErro(e)}));
        return false;
    }
    Tools->Sucesso(Linhas({QStringLiteral("Numeração %1, série %2, modelo %3 criada.").arg(numero).arg(serie).arg(modelo),
                           QStringLiteral("Chave: ") + chave, QString(),
                           QStringLiteral("Ela está na listagem no período de %1 — ajuste o período da tela para achá-la,")
                               .arg(mes),
                           QStringLiteral("e rode o CONSULTAR para saber a situação real na SEFAZ.")}));
    id = novo;
    return true;
}

bool TNFController::EnviaEmail(int id)
{
    const QString titulo = QStringLiteral("Envio por e-mail");
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    // Only this state is accepted here; a cancelled or rejected note is refused before an address
    // is looked for.
    if (nf->GetSITUACAO() != snAutorizada) {
        Tools->Aviso(titulo, QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA!"));
        return false;
    }
    std::shared_ptr<ICliente> cliente;
    QString endereco;
    if (nf->GetID_CLIENTE() > 0) {
        cliente = NovoClienteModel()->find(nf->GetID_CLIENTE());
        // A missing client or one without e-mail is not an error: the address stays empty and is
        // asked for below.
        if (cliente && cliente->GetID() > 0) endereco = cliente->GetEMAIL().trimmed();
    }
    // Remembers where the address came from before the variable is filled, since afterwards a
    // typed address looks the same as a registered one.
    const bool digitado = endereco.isEmpty();
    if (digitado) {
        if (!Tools->InputTexto(QStringLiteral("E-mail do destinatário"), endereco, false, false, false)) return false;
        endereco = endereco.trimmed();
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Enviar a NF nº %1 por e-mail?").arg(nf->GetNNF()),
                                         QStringLiteral("Para: ") + endereco, QString(),
                                         QStringLiteral("Vão anexados o PDF e o XML da nota.")})))
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        const QString espera = QStringLiteral("Enviando a NF nº %1 por e-mail...").arg(nf->GetNNF());
        TCarregando carregando(espera);
        if (const auto ponte = Ponte())
            EsperaForaDaJanela(espera, [&] { ok = ponte->EnviaEmailNF(id, endereco, mensagem); });
    }
    if (!ok) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    Tools->Sucesso(mensagem);
    // Offers to keep the address only when it was typed and the note has a registered client with
    // an ID above 1. The question is the last term of the condition, so it appears only when all
    // the others hold.
    if (digitado && cliente && cliente->GetID() > 1 && !endereco.isEmpty() &&
        Tools->Confirma(QStringLiteral("Cadastro do cliente"),
                        Linhas({QStringLiteral("Gravar este e-mail no cadastro de ") + cliente->GetRAZAO().trimmed() +
                                    QStringLiteral("?"),
                                endereco}))) {
        cliente->SetEMAIL(endereco);
        try {
            // Comes after the sending, and a failure here changes nothing in the result: the
            // method still returns true.
            NovoClienteModel()->DefinirCliente(cliente).DefinirOperacao(2).salvar();
        } catch (...) {
            // O e-mail já saiu; a gravação no cadastro é só uma conveniência.
        }
    }
    return true;
}

bool TNFController::Exporta(int id)
{
    return ExportaParaPastaEscolhida(QStringLiteral("a NF"), Carregando(), [id](const QString& pasta, QString& mensagem) {
        return Ponte() && Ponte()->ExportaNF(id, pasta, mensagem);
    });
}

// modelo does not steer the import; it is the model of the list on screen and is compared with the
// model each file turned out to have. The method returns true if at least one file was imported:
// three accepted and two refused still count as success.
bool TNFController::ImportaXML(int modelo)
{
    const QString titulo = QStringLiteral("Importar XMLs de NF");
    QStringList arquivos;
    if (!Tools->SelecionaArquivos(titulo, QStringLiteral("XML da NF|*.xml|Todos os arquivos|*.*"), arquivos) ||
        arquivos.isEmpty())
        return false;
    const int total = int(arquivos.size());
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Importar %1 arquivo(s)?").arg(total), QString(),
                    QStringLiteral("Cada XML entra por um de dois caminhos, decidido pelo CNPJ de quem emitiu:"),
                    QStringLiteral("   • emitido por VOCÊ: a nota é recuperada como está na SEFAZ — mesma chave,"),
                    QStringLiteral("     mesma numeração, mesma situação;"),
                    QStringLiteral("   • emitido por TERCEIRO: nasce um RASCUNHO de DEVOLUÇÃO (NF-e 55) com a SUA"),
                    QStringLiteral("     numeração, o emitente vira cliente e os produtos são casados com o seu"),
                    QStringLiteral("     cadastro (ou cadastrados na hora)."),
                    QString(), QStringLiteral("Só entra documento autorizado (100/120/150) ou cancelado (101) na SEFAZ."),
                    QStringLiteral("Chave que já está cadastrada é recusada.")})))
        return false;

    int importados = 0, recusados = 0, noOutroModelo = 0;
    QString linhas;
    {
        TCarregando carregando(QStringLiteral("Importando os XMLs..."));
        auto importador = NovoNFImportModel();
        for (int i = 0; i < total; ++i) {
            const QString nome = QFileInfo(arquivos[i]).fileName();
            if (Janela()) Janela()->DetalheCarregando(QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
            TRetornoImportNF retorno;
            // Each file has its own try, so one that fails is listed as refused and the remaining
            // ones are still read.
            try {
                importador->importaXML(arquivos[i], retorno);
            } catch (const std::exception& e) {
                // The import may have thrown with retorno half filled. It is cleared first so that
                // those values are not taken for the result of this file.
                importador->limpaRetorno(retorno);
                retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoErro(e);
            }
            if (retorno.Sucesso) {
                ++importados;
                // These notes were imported but will not show in the current list, so they are
                // counted apart and explained at the end.
                if (retorno.Modelo != modelo) ++noOutroModelo;
            } else {
                ++recusados;
            }
            // Each entry begins with a line break. Together with the one placed after the totals,
            // this leaves a blank line before the first file.
            linhas += Quebra + QStringLiteral("%1 %2: %3")
                                   .arg(retorno.Sucesso ? QStringLiteral("OK    ") : QStringLiteral("RECUSADO "))
                                   .arg(nome)
                                   .arg(retorno.Mensagem);
        }
    }
    if (noOutroModelo > 0)
        linhas += Quebra + Quebra +
                  QStringLiteral("Atenção: %1 nota(s) entrou(aram) no OUTRO modelo e não aparece(m) nesta listagem. "
                                 "Troque para a listagem do outro modelo para vê-la(s).")
                      .arg(noOutroModelo);
    // Every file adds to exactly one of the two counters, so imported plus refused equals the
    // total.
    const QString relatorio =
        QStringLiteral("%1 importado(s), %2 recusado(s) de %3 arquivo(s).").arg(importados).arg(recusados).arg(total) +
        Quebra + linhas;
    if (importados > 0) {
        Tools->Sucesso(relatorio);
        return true;
    }
    Tools->Aviso(titulo, relatorio);
    return false;
}

bool TNFController::Clona(int id, int& novoID)
{
    const QString titulo = QStringLiteral("Clonar NF");
    // Cleared before anything can fail, so the caller never finds an old id after a refusal.
    novoID = 0;
    const auto nf = Carrega(id, titulo);
    if (!nf) return false;
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Clonar a NF nº %1 (série %2, modelo %3)?")
                        .arg(nf->GetNNF())
                        .arg(nf->GetSERIE().trimmed())
                        .arg(nf->GetMODELO()),
                    QString(),
                    QStringLiteral("Nasce um RASCUNHO novo, com o PRÓXIMO número da sua numeração, trazendo o"),
                    QStringLiteral("destinatário, os itens (com os impostos exatamente como estão), os pagamentos,"),
                    QStringLiteral("as duplicatas, os volumes, o transporte e os documentos referenciados."), QString(),
                    QStringLiteral("Não vem nada do documento original: chave, protocolo, XML, situação e o vínculo"),
                    QStringLiteral("com a venda ficam só nele."), QString(),
                    QStringLiteral("Confira as datas, as quantidades e a cobrança antes de transmitir.")})))
        return false;
    if (!NovoNFModel()->clona(id, novoID)) {
        Tools->Aviso(titulo, QStringLiteral("A NF não foi clonada!"));
        return false;
    }
    return true;
}

} // namespace ControleNF

// Covers the operations reported through Carregando, whichever controller object started them,
// because the counter is shared by the whole program.
bool OperacaoNFEmAndamento()
{
    return ControleNF::OperacoesEmAndamento() > 0;
}

std::shared_ptr<TDadosNF> IPonteNF::LeNFParaTransmitir(TQuorDB&, int)
{
    // Null tells the caller that nothing was read ahead. The fallback of TransmiteNFLida needs no
    // data, so the two fit together.
    return nullptr;
}

std::optional<bool> IPonteNF::EnvioPendenteNaLeitura(const TDadosNF&)
{
    // An empty optional means no answer, which is different from a false saying that nothing is
    // pending.
    return std::nullopt;
}

bool IPonteNF::TransmiteNFLida(int id, std::shared_ptr<TDadosNF>, TRetornoNF& retorno)
{
    // Drops the data already read and starts again from the id. A bridge that implements only
    // TransmiteNF therefore still serves this call.
    return TransmiteNF(id, retorno);
}

bool IPonteNF::TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int, TRetornoNF& retorno)
{
    // The deadline is ignored here and the call passes to TransmiteNFLida. With both fallbacks in
    // use the path is TransmiteNFNoPrazo, TransmiteNFLida, TransmiteNF.
    return TransmiteNFLida(id, std::move(dados), retorno);
}

bool IPonteNF::RegistraEnvioNaTransacao(TQuorDB&, TDadosNF&)
{
    // False means that nothing was recorded within the caller's transaction, and both arguments
    // are left alone.
    return false;
}

bool IPonteNF::CancelaSubstituicaoNF(int, const QString&, const QString&, QString& mensagem)
{
    // Fallbacks for optional features fill the message as well as returning false, so the user
    // reads a reason instead of an empty box.
    mensagem = QStringLiteral("O cancelamento por substituição não está disponível nesta estação.");
    return false;
}

bool IPonteNF::InutilizaNumeracaoNF(int, const QString&, int, int, const QString&, QString& mensagem)
{
    mensagem = QStringLiteral("A inutilização de numeração sem NF não está disponível nesta estação.");
    return false;
}

bool IPonteNF::EmiteContingenciaNF(int, TRetornoNF& retorno)
{
    // The whole structure is reset first, so that values from an earlier reply cannot be read as
    // belonging to this refusal.
    retorno = TRetornoNF{};
    retorno.xMotivo = QStringLiteral("A contingência offline não está disponível nesta estação.");
    return false;
}

bool IPonteNF::EnviaEmailNF(int, const QString&, QString& mensagem)
{
    mensagem = QStringLiteral("O envio da NF por e-mail ainda não está disponível nesta versão do programa.");
    return false;
}

bool IPonteNF::EnviaEmail(const QString&, const QString&, const QString&, const QStringList&, const QStringList&,
                          QString& mensagem)
{
    mensagem = QStringLiteral("O envio de e-mail ainda não está disponível nesta versão do programa.");
    return false;
}

// Returns a copy of the shared pointer, so the caller's bridge survives a later replacement. The
// result is null while none is registered.
std::shared_ptr<IPonteNF> PonteNF()
{
    return ControleNF::Ponte();
}

std::shared_ptr<IJanelaNF> JanelaNF()
{
    return ControleNF::Janela();
}

// Replaces the current bridge for all controllers at once, because they look it up at the time of
// use. A null argument returns to the state without a bridge.
void DefinePonteNF(std::shared_ptr<IPonteNF> ponte)
{
    ControleNF::Ponte() = std::move(ponte);
}

void DefineJanelaNF(std::shared_ptr<IJanelaNF> janela)
{
    ControleNF::Janela() = std::move(janela);
}

// Each call creates a new controller, so what is set on one through ID or Modelo does not leak
// into the next.
std::shared_ptr<INFController> NovoNFController()
{
    return std::make_shared<ControleNF::TNFController>();
}
