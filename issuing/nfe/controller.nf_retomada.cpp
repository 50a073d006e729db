#include "issuing/nfe/controller.nf_fluxos.h"

namespace ControleNF {

void TNFController::RetomaSubstitutasNaoGeradas(const QString& titulo)
{
    for (const int id : MarcasSubstitutasNaoGeradas()) {
        std::shared_ptr<INF> nf;
        int idVenda = 0, idDaVenda = 0, modeloDaVenda = 0, numeroDaVenda = 0;
        QDate dataDaVenda;
        try {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT COALESCE(ID_VENDA, 0) FROM NF WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            idVenda = db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
            db.Query.Close();
            // A venda já tem outra nota (a substituta saiu depois, por outro
            // caminho): o documento do consumidor é o dela.
            if (idVenda > 0 &&
                VendaVinculadaNoBanco(&db, idVenda, idDaVenda, modeloDaVenda, numeroDaVenda, dataDaVenda) &&
                idDaVenda != id)
                idVenda = 0;
            DesfazTransacao(db);
            NovoNFModel()->find(id, nf);
        } catch (const std::exception&) {
            return; // o banco fora do ar: as marcas ficam para a próxima partida
        }
        if (!nf || nf->GetID() != id || nf->GetMODELO() != 65 || idVenda <= 0) {
            TiraMarcaSubstitutaNaoGerada(id);
            continue;
        }
        // Sem desfecho gravado: a consulta (a nota pode ter sido autorizada).
        // (A caixa da consulta não aparece: a pergunta abaixo diz o que
        // acontece com a nota.)
        if (nf->GetSITUACAO() != snAutorizada && NFComEnvioPendente(id)) {
            ConsultaNF(id, false);
            NovoNFModel()->find(id, nf);
        }
        if (nf->GetSITUACAO() == snAutorizada) {
            TiraMarcaSubstitutaNaoGerada(id);
            // O DANFCe desta nota é oferecido aqui, uma vez só: a marca dele
            // (da entrega interrompida no fechamento) sai junto.
            TiraMarcaDANFCe(id);
            if (Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("A NFC-e nº %1 da venda nº %2 foi AUTORIZADA, e o "
                                                                  "consumidor ainda não recebeu o DANFCe dela.")
                                                       .arg(nf->GetNNF())
                                                       .arg(idVenda),
                                                   QString(), QStringLiteral("Imprimir o DANFCe agora?")})))
                Imprime(id, 0);
            continue;
        }
        // Terminada de outro jeito (cancelada, denegada, inutilizada): a venda
        // segue pela lista de vendas.
        if (nf->GetSITUACAO() != snRascunho && nf->GetSITUACAO() != snRejeitada &&
            nf->GetSITUACAO() != snTransmitindo) {
            TiraMarcaSubstitutaNaoGerada(id);
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada sem documento para o consumidor: a NFC-e nº %2 dela "
                                       "ficou sem resposta da SEFAZ, e a substituta não pôde ser gerada.")
                            .arg(idVenda)
                            .arg(nf->GetNNF()),
                        QString(), QStringLiteral("Emitir a venda em CONTINGÊNCIA OFFLINE com o PRÓXIMO número?"),
                        QStringLiteral("O DANFCe sai agora. A NFC-e nº %1 fica com o programa: ele a consulta na SEFAZ "
                                       "e, se ela tiver sido autorizada, a cancela por substituição; se não, inutiliza "
                                       "o número. Responda NÃO para decidir depois (a pergunta volta na próxima "
                                       "partida).")
                            .arg(nf->GetNNF())})))
            continue;
        SubstituiEmContingencia(nf, idVenda, titulo);
    }
}

// As notas enviadas sem desfecho, de qualquer modelo e de qualquer caminho
// (a venda, a lista de NF, outra estação): cada uma é retomada em toda
// partida até terminar. A posse de um processo desta estação que parou no
// meio volta a livre na hora; a retomada é a transmissão (a consulta da
// chave, o MESMO documento se a SEFAZ não o tiver, a nota assinada de novo
// se ela recusar a hora atrasada), que toma a nota como qualquer envio e diz
// ao usuário quando outra estação a envia agora. Autorizada, a NFC-e imprime
// o DANFCe como no fim da venda. Devolve as notas retomadas.
std::vector<int> RetomaEnviosInterrompidos(TNFController& controlador)
{
    std::vector<int> retomadas;
    std::vector<TNFInterrompida> notas;
    try {
        // A posse que um processo desta estação deixou ao parar, em qualquer
        // nota (também a de outro caixa, no Transmitir feito daqui), volta a
        // livre antes: nenhum processo parado segura nota até o prazo.
        SoltaPossesDeProcessosParados();
        notas = NFsComEnvioInterrompido();
    } catch (const std::exception&) {
        return retomadas; // o banco fora do ar: a próxima partida retoma
    }
    for (const TNFInterrompida& n : notas) {
        std::shared_ptr<INF> nf;
        try {
            RetomaPosseDeProcessoParado(n.IDNF);
            NovoNFModel()->find(n.IDNF, nf);
        } catch (const std::exception&) {
            continue;
        }
        controlador.TransmiteLida(nf, nullptr, 0, &n);
        retomadas.push_back(n.IDNF);
    }
    return retomadas;
}

} // namespace ControleNF

using namespace ControleNF;

void RetomaNFsInterrompidas()
{
    TNFController controlador;
    RetomaEnviosInterrompidos(controlador);
}

void RetomaVendasInterrompidasNFCe(int pdv)
{
    const QString titulo = QStringLiteral("Venda interrompida");
    TNFController controlador;
    // As marcas de DANFCe a entregar desta estação são das vendas deste caixa,
    // seja qual for a identidade com que a nota foi feita (a de antes de uma
    // troca de placa de rede, a de uma versão anterior): a nota passa a ser
    // desta estação, e a retomada abaixo a trata como tal. A marca de outra
    // estação (trazida com a pasta copiada de outro caixa) não é deste caixa:
    // o DANFCe dela não sai aqui, e ela é guardada à parte, nunca apagada.
    for (const int id : IdsDasMarcas(PastaDANFCeAEntregar())) {
        if (MarcaDANFCeDeOutraEstacao(id)) {
            if (!GuardaMarcaDANFCeDeOutraEstacao(id)) continue;
            Tools->Aviso(titulo, Linhas({QStringLiteral("A marca de um DANFCe a entregar (nota de registro %1) é de "
                                                        "outra estação, ou veio de outro computador, com a pasta do "
                                                        "programa copiada: a venda não foi feita neste caixa, e o "
                                                        "DANFCe não sai aqui. A marca foi guardada em %2.")
                                             .arg(id)
                                             .arg(QDir::toNativeSeparators(PastaMarcasDeOutrasEstacoes())),
                                         QStringLiteral("Se a venda foi feita neste caixa, imprima o DANFCe pela tela "
                                                        "de NFC-e.")}));
            continue;
        }
        try {
            AdotaNFDaPasta(id);
        } catch (const std::exception&) {
            // O banco fora do ar: a marca fica para a próxima partida.
        }
    }
    // A venda do caixa que ficou sem a substituta: a primeira nota dela é
    // consultada, e a substituta, oferecida de novo. Vem antes da retomada
    // dos envios interrompidos: a primeira nota de uma venda assim não é
    // mandada de novo por ela enquanto a substituta está em jogo.
    controlador.RetomaSubstitutasNaoGeradas(titulo);
    const std::vector<int> retomadas = RetomaEnviosInterrompidos(controlador);
    // A NFC-e em contingência que esta estação enviava quando o programa
    // parou: a posse do processo parado volta a livre, e o envio em segundo
    // plano a manda (o DANFCe dela já saiu, ou é oferecido abaixo).
    for (const int id : MarcasDANFCe()) {
        if (std::find(retomadas.begin(), retomadas.end(), id) != retomadas.end()) continue;
        try {
            RetomaPosseDeProcessoParado(id);
        } catch (const std::exception&) {
        }
    }
    // O DANFCe que não chegou ao consumidor: a nota foi autorizada ou assinada
    // em contingência, e o programa parou antes da impressão.
    for (const int id : MarcasDANFCe()) {
        // Retomada acima: o DANFCe da autorizada já saiu, e a que segue sem
        // desfecho guarda a marca para a próxima partida.
        if (std::find(retomadas.begin(), retomadas.end(), id) != retomadas.end()) continue;
        std::shared_ptr<INF> nf;
        try {
            NovoNFModel()->find(id, nf);
        } catch (const std::exception&) {
            continue; // o banco fora do ar: a marca fica para a próxima partida
        }
        const bool existe = nf && nf->GetID() == id && nf->GetMODELO() == 65;
        // A marca é desta pasta (a de outro computador já saiu acima): a
        // venda é deste caixa, seja qual for a dona gravada na nota.
        if (!existe) {
            TiraMarcaDANFCe(id);
            Tools->Aviso(titulo, QStringLiteral("A NFC-e de registro %1, cujo DANFCe ficou por entregar, não existe mais: "
                                                "não há documento a imprimir, e a marca foi apagada.")
                                     .arg(id));
            continue;
        }
        // Ainda sem desfecho (a retomada acima não a alcançou: a posse viva de
        // outro processo): a marca fica, e a próxima partida a oferece.
        if (NotaSemDesfecho(id)) {
            Tools->Aviso(titulo, QStringLiteral("A NFC-e nº %1 segue sem resposta da SEFAZ: o DANFCe dela é "
                                                "oferecido numa próxima partida, depois da resposta.")
                                     .arg(nf->GetNNF()));
            continue;
        }
        const bool comDocumento =
            nf->GetSITUACAO() == snAutorizada || (nf->GetTPEMIS() == 9 && NFComEnvioPendente(id));
        // A nota terminou: oferecido uma vez; a nota sem documento (rascunho,
        // rejeitada) segue pelos avisos de pendentes e pelas vendas abaixo.
        TiraMarcaDANFCe(id);
        if (comDocumento) {
            if (Tools->ConfirmaSim(titulo, Linhas({QStringLiteral("O DANFCe da NFC-e nº %1 NÃO chegou a sair: o "
                                                                  "programa foi fechado antes da impressão.")
                                                       .arg(nf->GetNNF()),
                                                   QString(), QStringLiteral("Imprimir o DANFCe agora?"),
                                                   QStringLiteral("Responda NÃO para imprimi-lo depois pela tela de "
                                                                  "NFC-e.")})))
                controlador.Imprime(id, 0);
            continue;
        }
        // Substituída na venda (a venda não aponta mais para ela): o
        // consumidor recebeu o DANFCe da substituta, e não há o que dizer.
        if (nf->GetID_VENDA() <= 0) continue;
        Tools->Aviso(titulo, QStringLiteral("A NFC-e nº %1, cujo DANFCe ficou por entregar, está %2: não há documento "
                                            "para o consumidor, e o DANFCe não sai.")
                                 .arg(nf->GetNNF())
                                 .arg(DescricaoSituacaoNF(nf->GetSITUACAO())));
    }
    // A NFC-e da venda que ficou em rascunho: nada foi à SEFAZ. A contingência
    // offline é feita nesta máquina (a janela não espera a rede), o DANFCe
    // sai na hora e o programa a transmite sozinho depois.
    std::vector<TNFCeDaVendaEmRascunho> rascunhos;
    try {
        rascunhos = NFCeDasVendasEmRascunho(pdv);
    } catch (const std::exception&) {
        return;
    }
    // A venda fechada sem a NFC-e (a nota não pôde ser gerada no caixa): ela
    // é gerada agora e emitida em contingência, como o rascunho acima.
    for (const auto& [idVenda, documento] : MarcasVendasSemNFCe()) {
        int idExistente = 0, modeloExistente = 0, numeroExistente = 0;
        QDate dataExistente;
        try {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
            db.Query.Open();
            const bool existe = db.Query.Fields(0).AsInteger() > 0;
            db.Query.Close();
            // A venda excluída, ou já com nota: a marca não serve mais.
            if (!existe ||
                VendaVinculadaNoBanco(&db, idVenda, idExistente, modeloExistente, numeroExistente, dataExistente)) {
                TiraMarcaVendaSemNFCe(idVenda);
                continue;
            }
        } catch (const std::exception&) {
            break; // o banco fora do ar: as marcas ficam para a próxima partida
        }
        // A nota seria recusada pela conferência: dito uma vez o que fazer.
        if (const QString recusa = RecusaDaVenda(idVenda); !recusa.isEmpty()) {
            TiraMarcaVendaSemNFCe(idVenda);
            Tools->Aviso(titulo, Linhas({QStringLiteral("A venda nº %1 foi fechada sem a NFC-e, e a nota dela não "
                                                        "pode sair como a venda está agora.")
                                             .arg(idVenda),
                                         recusa}));
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada, mas a NFC-e dela NÃO foi gerada, e o consumidor não "
                                       "recebeu documento.")
                            .arg(idVenda),
                        QString(), QStringLiteral("Gerar e emitir esta NFC-e agora em CONTINGÊNCIA OFFLINE?"),
                        QStringLiteral("O DANFCe sai agora, e o programa transmite a nota sozinho quando a comunicação "
                                       "com a SEFAZ permitir. Responda NÃO para gerá-la depois pela lista de vendas.")})))
            continue;
        int idNF = 0;
        bool gerada = false;
        try {
            gerada = NovoNFVendaModel()->gera(idVenda, 65, idNF, documento, nullptr, {});
        } catch (const std::exception& e) {
            Tools->Erro(titulo, Linhas({QStringLiteral("A NFC-e da venda nº %1 não foi gerada; a emissão é oferecida "
                                                       "de novo na próxima partida.")
                                            .arg(idVenda),
                                        QStringLiteral("Erro: ") + TextoErro(e)}));
            continue;
        }
        if (idNF > 0) TiraMarcaVendaSemNFCe(idVenda);
        if (gerada) controlador.EmiteEmContingencia(idNF, titulo);
    }
    for (const TNFCeDaVendaEmRascunho& r : rascunhos) {
        // A causa verdadeira: a nota recusada antes do envio guarda o motivo.
        const QString causa = r.Motivo.trimmed().isEmpty()
                                  ? QStringLiteral("o programa foi fechado antes de enviá-la")
                                  : QStringLiteral("ela NÃO foi enviada (%1)").arg(r.Motivo.trimmed());
        if (const QString recusa = RecusaDaVenda(r.IDVenda); !recusa.isEmpty()) {
            Tools->Aviso(titulo, Linhas({QStringLiteral("A NFC-e nº %1 da venda nº %2 ficou em RASCUNHO e não pode "
                                                        "sair como a venda está agora.")
                                             .arg(r.NNF)
                                             .arg(r.IDVenda),
                                         recusa}));
            continue;
        }
        if (!Tools->ConfirmaSim(
                titulo,
                Linhas({QStringLiteral("A venda nº %1 foi fechada, mas a NFC-e nº %2 dela ficou em RASCUNHO: %3, e o "
                                       "consumidor não recebeu documento.")
                            .arg(r.IDVenda)
                            .arg(r.NNF)
                            .arg(causa),
                        QString(), QStringLiteral("Emitir esta NFC-e agora em CONTINGÊNCIA OFFLINE?"),
                        QStringLiteral("O DANFCe sai agora, e o programa transmite a nota sozinho quando a comunicação "
                                       "com a SEFAZ permitir. Responda NÃO para transmiti-la depois pela tela de NFC-e.")})))
            continue;
        // Sai com a venda como ela está agora.
        if (!NovoNFVendaModel()->refazDaVenda(r.IDNF)) continue;
        controlador.EmiteEmContingencia(r.IDNF, titulo);
    }
}
