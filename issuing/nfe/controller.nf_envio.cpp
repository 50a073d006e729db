#include "issuing/nfe/controller.nf_fluxos.h"

namespace ControleNF {

bool TNFController::Transmite(int id)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    return TransmiteLida(nf);
}

bool TNFController::TransmiteLida(const std::shared_ptr<INF>& nf, std::shared_ptr<TDadosNF> lidos, int vendaBalcao,
                                 const TNFInterrompida* retomada)
{
    const bool balcao = vendaBalcao > 0;
    const QString titulo = QStringLiteral("Emissão da NF");
    if (!nf || nf->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("NF não encontrada!"));
        return false;
    }
    const int id = nf->GetID();
    // A nota da venda do caixa é desta estação (acabou de ser feita aqui); a
    // retomada já sabe de quem é; as outras, o banco diz (a de antes de as
    // notas terem dona conta como desta, como sempre foi).
    const bool daqui = balcao || (retomada ? retomada->DestaEstacao : DonoDaNF(id) != TDonoNF::OutraEstacao);
    TDANFCeAEntregar aEntregar(nf->GetMODELO() == 65 ? id : 0, daqui);
    // Na retomada, cada aviso começa pela nota e pela venda dela.
    const auto Contexto = [&](const QString& texto) {
        if (!retomada) return texto;
        const QString nota = QStringLiteral("%1 nº %2").arg(nf->GetMODELO() == 65 ? QStringLiteral("NFC-e")
                                                                                  : QStringLiteral("NF-e"))
                                 .arg(nf->GetNNF());
        const QString cabeca =
            retomada->IDVenda > 0
                ? QStringLiteral("A %1 da venda nº %2 foi enviada antes e ficou sem desfecho; retomada agora:")
                      .arg(nota)
                      .arg(retomada->IDVenda)
                : QStringLiteral("A %1 foi enviada antes e ficou sem desfecho; retomada agora:").arg(nota);
        return Linhas({cabeca, QString(), texto});
    };

    // Versão sem desfecho ou guardada em contingência: a leitura feita na
    // gravação da nota já diz (sem outra transação); sem ela, o banco.
    std::optional<bool> pendenteLido;
    if (lidos && Ponte()) pendenteLido = Ponte()->EnvioPendenteNaLeitura(*lidos);
    bool pendente = nf->GetMODELO() == 65 && (pendenteLido ? *pendenteLido : NFComEnvioPendente(id));

    // NFC-e: o consumidor (não na que já foi assinada e aguarda desfecho:
    // ela vai como está).
    if (nf->GetMODELO() == 65 && !pendente) {
        QString doc = Tools->LimpaDoc(nf->GetDEST_CNPJCPF());
        QString nome;
        bool grava = false;
        // A venda do caixa perguntou antes de fechar: a resposta vale, sem
        // perguntar de novo (a nota feita com a venda já a tem).
        const auto perguntado = balcao ? std::exchange(FConsumidor, std::nullopt) : std::nullopt;
        if (perguntado) {
            if (!perguntado->Documento.isEmpty() &&
                (doc != perguntado->Documento ||
                 nf->GetDEST_XNOME() != Tools->LimpaTexto(perguntado->Nome, true, 60))) {
                doc = perguntado->Documento;
                nome = perguntado->Nome;
                grava = true;
            }
        } else if (doc.isEmpty()) {
            QString digitado;
            if (Tools->InputDoc(QStringLiteral("CPF do consumidor"), digitado, false, false) &&
                !Tools->LimpaDoc(digitado).isEmpty()) {
                doc = Tools->LimpaDoc(digitado);
                Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
                grava = true;
            }
        } else if (nf->GetID_CLIENTE() <= 1 && nf->GetSITUACAO() == snRascunho) {
            Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
            grava = true;
        }
        // O CPF gravado muda a nota: a leitura da gravação não vale mais.
        if (grava) lidos.reset();
        if (grava && !NovoNFModel()->gravaDestinatario(id, doc, nome)) {
            Tools->Erro(titulo, Linhas({QStringLiteral("Não foi possível gravar o CPF do consumidor nesta NF."),
                                        QStringLiteral("A emissão foi cancelada — confira a situação da nota e tente de novo.")}));
            return false;
        }
    }

    // NF-e de ajuste sem documento referenciado.
    if (nf->GetFINNFE() == 3) {
        QStandardItemModel refs;
        NovoNFRefModel()->get(refs, id);
        if (refs.rowCount() == 0 &&
            !Tools->Confirma(titulo, Linhas({QStringLiteral("Esta NF-e é de AJUSTE e não tem documento referenciado."),
                                             QStringLiteral("A SEFAZ autoriza assim, mas a escrituração pede a nota de origem."),
                                             QString(), QStringLiteral("Transmitir mesmo assim?")})))
            return false;
    }

    // Contingência ligada na configuração: a NFC-e que ainda não foi à SEFAZ
    // sai assinada offline na hora (a que já tem versão enviada ou guardada
    // segue pela transmissão, que manda o mesmo texto).
    const bool nfce = nf->GetMODELO() == 65;
    // A versão da contingência que uma consulta deu como recusada por a SEFAZ
    // ainda não a ter (217) volta para a fila: é o texto do DANFCe entregue.
    if (nfce && nf->GetTPEMIS() == 9) {
        VoltaContingenciaNaoRecebida(id);
        pendente = NFComEnvioPendente(id);
    }
    if (nfce && Config && Config->GetNFContingencia() && !pendente) return EmiteEmContingencia(id, titulo, daqui);

    TRetornoNF retorno;
    bool autorizada = false;
    {
        const QString espera = QStringLiteral("Transmitindo a NF nº %1 para a SEFAZ...").arg(nf->GetNNF());
        TCarregando carregando(espera);
        const auto ponte = Ponte();
        if (!ponte) retorno.xMotivo = SemPonte;
        else if (balcao && nfce) {
            const int prazo = PrazoBalcaoMs(Config ? Config->GetNFCePrazoBalcao() : IConfigFiscal::PrazoBalcaoPadrao);
            EsperaForaDaJanela(espera, [&] {
                autorizada = ponte->TransmiteNFNoPrazo(id, std::move(lidos), prazo, retorno);
            });
        } else {
            EsperaForaDaJanela(espera, [&] {
                autorizada = lidos ? ponte->TransmiteNFLida(id, std::move(lidos), retorno)
                                   : ponte->TransmiteNF(id, retorno);
            });
        }
    }
    aEntregar.Resposta(retorno);
    if (autorizada) {
        ExportaAutomatico(id, nf->GetMODELO());
        // O DANFCe sai só na estação dona da nota, onde o consumidor está.
        if (daqui) Imprime(id, 0);
        else if (!retomada) {
            // Só o que se sabe daqui: de que estação a nota é. Se o documento
            // chega ao consumidor por ela, esta estação não tem como saber.
            QString dona;
            try {
                dona = NomeDaEstacaoDonaDaNF(id);
            } catch (const std::exception&) {
            }
            const QString documento = nf->GetMODELO() == 65 ? QStringLiteral("DANFCe") : QStringLiteral("DANFE");
            Tools->Sucesso(QStringLiteral("A NF nº %1 foi AUTORIZADA. Ela foi feita em outra estação%2, e o %3 não "
                                          "foi impresso aqui; para imprimi-lo nesta estação, use Imprimir.")
                               .arg(nf->GetNNF())
                               .arg(dona.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(dona))
                               .arg(documento));
        }
        return true;
    }
    // Retomada de outra estação: o desfecho fica gravado; o caixa dela
    // resolve o resto.
    if (retomada && !daqui) return false;
    if (retorno.EmContingencia) {
        // A versão da contingência não saiu de novo: continua na fila.
        Tools->Aviso(titulo, Contexto(retorno.xMotivo));
        return false;
    }
    // Nada saiu da máquina: a SEFAZ não tem a nota, e a venda não espera por
    // ela — o consumidor leva o DANFCe da contingência.
    // (108 e 109: a SEFAZ respondeu que o serviço está parado e não recebeu a nota.)
    // Sim é o padrão: o Enter por hábito não manda o cliente embora sem documento.
    const bool naoRecebida = retorno.NaoEnviada || retorno.cStat == 108 || retorno.cStat == 109;
    if (nfce && naoRecebida && !retorno.TalvezAutorizada &&
        Tools->ConfirmaSim(titulo, Linhas({retorno.cStat > 0 ? QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)
                                                             : retorno.xMotivo,
                                           QString(), QStringLiteral("Emitir esta NFC-e em CONTINGÊNCIA OFFLINE?"),
                                           QStringLiteral("O DANFCe sai agora para o consumidor, e o programa transmite a "
                                                          "nota sozinho quando a comunicação com a SEFAZ voltar.")})))
        return EmiteEmContingencia(id, titulo, daqui);
    // No caixa, sem desfecho no prazo: a nota pode ter chegado à SEFAZ, então
    // não é assinada de novo com o mesmo número. A venda sai numa NFC-e nova.
    if (nfce && balcao && retorno.TalvezAutorizada) {
        // A nota segue com a posse desta estação (gravada, sem transação
        // aberta) enquanto o operador lê a pergunta e até a substituta estar
        // registrada: nenhuma outra estação a consulta nem a toma no meio da
        // venda. A posse sai em qualquer saída daqui.
        const TPosseNoProcesso nesteProcesso(id);
        struct TSoltaPosse {
            int id;
            ~TSoltaPosse()
            {
                try {
                    SoltaPosseNF(id);
                } catch (const std::exception& e) {
                    // A posse vence no prazo; a próxima ação a retoma.
                    RegistraErrosLog(QStringLiteral("Emissão da NF"), TextoErro(e));
                }
            }
        } soltaPosse{id};
        if (Tools->ConfirmaSim(titulo,
                               Linhas({retorno.xMotivo, QString(),
                                       QStringLiteral("Emitir a venda em CONTINGÊNCIA OFFLINE com o PRÓXIMO número?"),
                                       QStringLiteral("O DANFCe sai agora para o consumidor. A NFC-e nº %1 fica com o "
                                                      "programa: ele a consulta na SEFAZ e, se ela tiver sido "
                                                      "autorizada, a cancela por substituição; se não, inutiliza o "
                                                      "número.")
                                           .arg(nf->GetNNF())})))
            return SubstituiEmContingencia(nf, vendaBalcao, titulo);
    }

    if (retorno.cStat == 206) {
        const QString pergunta = Linhas(
            {QStringLiteral("A SEFAZ recusou: cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo), QString(),
             QStringLiteral("A numeração %1 (série %2) já está INUTILIZADA na SEFAZ e não pode mais ser usada.")
                 .arg(nf->GetNNF())
                 .arg(nf->GetSERIE().trimmed()),
             QString(), QStringLiteral("Marcar esta NF como INUTILIZADA (cStat 102)?"),
             QStringLiteral("Responda NÃO para deixá-la REJEITADA e trocar a série antes de transmitir de novo.")});
        if (Tools->Confirma(titulo, pergunta)) {
            if (NovoNFModel()->marcaInutilizada(id, 102, QString(),
                                                QStringLiteral("Numeracao ja inutilizada na SEFAZ - ") + retorno.xMotivo))
                Tools->Sucesso(QStringLiteral("NF marcada como INUTILIZADA (cStat 102)."));
            else
                Tools->Aviso(titulo, QStringLiteral("Não foi possível marcar a NF como inutilizada."));
        }
    } else if (retorno.cStat > 0) {
        Tools->Erro(titulo, Contexto(QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)));
    } else if (retorno.Chave.trimmed().isEmpty()) {
        // Nada foi enviado: o motivo fica no rascunho (a lista de vendas e a
        // próxima partida dizem por que a nota não saiu).
        AnotaRecusaNoRascunho(id, retorno.xMotivo);
        Tools->Aviso(titulo, Contexto(retorno.xMotivo));
    } else if (retorno.TalvezAutorizada) {
        // A nota pode estar autorizada: corrigir e mandar de novo criaria outra
        // versão do mesmo número. Primeiro a consulta.
        Tools->Erro(titulo,
                    Contexto(Linhas({retorno.xMotivo, QString(),
                                     QStringLiteral("Não altere a NF: use Consultar nela assim que a internet voltar. "
                                                    "A consulta mostra se a SEFAZ a autorizou.")})));
    } else {
        Tools->Erro(titulo,
                    Linhas({Contexto(retorno.xMotivo), QString(),
                            QStringLiteral("A NF NÃO foi transmitida e voltou para REJEITADA — dá para corrigir e "
                                           "transmitir de novo."),
                            QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o suporte.")}));
    }
    return false;
}

bool TNFController::EmiteEmContingencia(int id, const QString& titulo, bool daqui)
{
    TDANFCeAEntregar aEntregar(id, daqui);
    TRetornoNF retorno;
    bool guardada = false;
    {
        TCarregando carregando(QStringLiteral("Emitindo a NFC-e em contingência..."));
        if (Ponte()) guardada = Ponte()->EmiteContingenciaNF(id, retorno);
        else retorno.xMotivo = SemPonte;
    }
    aEntregar.Resposta(retorno);
    if (!guardada) {
        AnotaRecusaNoRascunho(id, retorno.xMotivo);
        Tools->Erro(titulo, Linhas({QStringLiteral("A NFC-e NÃO foi emitida em contingência:"), retorno.xMotivo}));
        return false;
    }
    Imprime(id, 0);
    return true;
}

bool TNFController::SubstituiEmContingencia(const std::shared_ptr<INF>& nf, int idVenda, const QString& titulo)
{
    // O consumidor da primeira vai na nova (o CPF digitado e o nome).
    std::shared_ptr<INF> primeira;
    NovoNFModel()->find(nf->GetID(), primeira);
    const QString documento = primeira && primeira->GetID() > 0 ? primeira->GetDEST_CNPJCPF() : nf->GetDEST_CNPJCPF();
    const QString nome = primeira && primeira->GetID() > 0 ? primeira->GetDEST_XNOME().trimmed() : QString();
    // Outra estação com a numeração presa: a geração espera por ela (o mesmo
    // prazo da nota da venda) e, vencido o prazo, a pergunta de tentar de
    // novo vem sem nenhuma transação aberta.
    int idNova = 0;
    for (;;) {
        QString erro;
        bool conflito = false;
        bool gerada = false;
        try {
            gerada = NovoNFVendaModel()->geraSubstituta(idVenda, nf->GetID(), idNova, documento) && idNova > 0;
        } catch (const std::exception& e) {
            erro = TextoErro(e);
            conflito = TQuorDB::ConflitoDeBloqueio(e);
            idNova = 0;
        }
        if (gerada) break;
        if (conflito &&
            Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("A venda nº %1 está GRAVADA, mas a NFC-e substituta "
                                                              "ainda não foi gerada: a numeração das notas esteve "
                                                              "presa por outra estação durante toda a espera.")
                                                   .arg(idVenda),
                                               QString(), QStringLiteral("Tentar gerar a NFC-e substituta de novo agora?")})))
            continue;
        return SubstitutaNaoGerada(nf, idVenda, titulo, erro, conflito);
    }
    TiraMarcaSubstitutaNaoGerada(nf->GetID());
    if (!nome.isEmpty() && !Tools->LimpaDoc(documento).isEmpty()) NovoNFModel()->gravaDestinatario(idNova, documento, nome);
    return EmiteEmContingencia(idNova, titulo);
}

bool TNFController::SubstitutaNaoGerada(const std::shared_ptr<INF>& primeira, int idVenda, const QString& titulo,
                                        const QString& erro, bool conflito)
{
    const int numero = primeira->GetNNF();
    QStringList linhas{QStringLiteral("A venda nº %1 está GRAVADA, mas a NFC-e substituta NÃO foi gerada, e o DANFCe "
                                      "não saiu.")
                           .arg(idVenda)};
    if (conflito) linhas << QStringLiteral("Outra estação ficou com a numeração das notas presa além da espera.");
    linhas << QString()
           << QStringLiteral("A NFC-e nº %1 desta venda foi enviada e a SEFAZ não respondeu: ela pode ter sido "
                             "autorizada. Ela NÃO é enviada de novo; a consulta dela diz o que houve.")
                  .arg(numero);
    if (PoeMarcaSubstitutaNaoGerada(primeira->GetID())) {
        linhas << QStringLiteral("Ao abrir o programa de novo nesta estação, a NFC-e nº %1 é consultada: autorizada, "
                                 "o DANFCe dela sai; senão, a emissão em CONTINGÊNCIA OFFLINE com o próximo número "
                                 "é oferecida de novo.")
                      .arg(numero);
    } else {
        TQuorDB log;
        log.GravaLog(QStringLiteral("SubstitutaNaoGerada"),
                     QStringLiteral("Marca da venda %1 (NFC-e %2) não gravada em %3")
                         .arg(idVenda)
                         .arg(primeira->GetID())
                         .arg(PastaSubstitutasNaoGeradas()));
    }
    linhas << QStringLiteral("Agora: use Consultar na NFC-e nº %1 (lista de NFC-e) quando a comunicação com a SEFAZ "
                             "voltar; autorizada, imprima o DANFCe dela para o consumidor.")
                  .arg(numero);
    // A linha presa já está dita em português; o texto do erro só serve para
    // as outras falhas.
    if (!erro.isEmpty() && !conflito) linhas << QStringLiteral("Erro: ") + erro;
    Tools->Erro(titulo, Linhas(linhas));
    return false;
}

void TNFController::ExportaAutomatico(int id, int modelo)
{
    const QString pasta = Config ? Config->GetNFLocalExportXML().trimmed() : QString();
    if (pasta.isEmpty()) return;
    const QString modelos = QStringLiteral(",") + Config->GetNFLocalExportModelos().trimmed() + QStringLiteral(",");
    if (!modelos.contains(QStringLiteral(",%1,").arg(modelo))) return;
    QString problema;
    {
        TCarregando carregando(QStringLiteral("Exportando o XML e o PDF da NF..."));
        try {
            if (!QDir().mkpath(pasta)) {
                problema = QStringLiteral("Não foi possível usar a pasta: ") + pasta;
            } else {
                QString mensagem;
                if (!Ponte()) problema = SemPonte;
                else if (!Ponte()->ExportaNF(id, pasta, mensagem)) problema = mensagem;
            }
        } catch (...) {
            problema = TextoDaExcecao(std::current_exception());
        }
    }
    if (!problema.isEmpty())
        Tools->Aviso(QStringLiteral("Exportação automática"),
                     Linhas({QStringLiteral("A NF foi AUTORIZADA normalmente, mas a cópia automática do XML/PDF não saiu:"),
                             problema, QString(),
                             QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração.")}));
}

} // namespace ControleNF
