#include "issuing/nfe/controller.nf_fluxos.h"

namespace ControleNF {

bool TNFController::GeraDaVendaNaTransacao(TQuorDB& db, int idVenda, int idCliente, int modelo,
                                          const QString& documento)
{
    FDaVenda = {};
    FDaVenda.Tentada = true;
    FDaVenda.Venda = idVenda;
    TNFDaVenda& g = FDaVenda;
    TLeituraNaGravacaoNF leitura;
    // A NFC-e do envio normal sai da transação da venda já assinada, com a
    // versão que vai gravada junto (o consumidor foi perguntado antes): depois
    // da confirmação só falta mandá-la.
    const bool assina = modelo == 65 && !(Config && Config->GetNFContingencia());
    if (modelo == 65)
        leitura = [&g, assina](TQuorDB& d, int id) {
            if (!Ponte()) return;
            g.Lidos = Ponte()->LeNFParaTransmitir(d, id);
            if (assina && g.Lidos) Ponte()->RegistraEnvioNaTransacao(d, *g.Lidos);
        };
    const QString* nome =
        modelo == 65 && FConsumidor && !FConsumidor->Documento.isEmpty() ? &FConsumidor->Nome : nullptr;
    // A transação da venda segura o contador de notas e o estoque: nenhum
    // aviso abre janela aqui dentro; eles aparecem depois da confirmação.
    TMensagensGuardadas guardadas;
    try {
        const bool gerada = NovoNFVendaModel()->geraNaTransacao(db, idVenda, idCliente, modelo, g.ID, documento,
                                                                &g.Nota, leitura, g.Depois, nome);
        g.Avisos = guardadas.Solta();
        if (gerada) return true;
    } catch (const std::exception& e) {
        // Outra estação com uma linha presa: quem fecha a venda repete o
        // fechamento inteiro (os avisos desta tentativa não valem mais); se
        // ele acabar fechando a venda sem a nota, EmiteDaVenda a gera depois,
        // na transação própria.
        if (TQuorDB::ConflitoDeBloqueio(e)) {
            guardadas.Solta();
            FDaVenda = {};
            throw;
        }
        // Mostrado depois, com a venda já gravada (a transação dela não
        // fica aberta esperando o usuário).
        g.Avisos = guardadas.Solta();
        g.Erro = TextoErro(e);
    }
    g.ID = 0;
    return false;
}

void TNFController::PerguntaConsumidorDaVenda(int idCliente, QString& documento)
{
    FConsumidor.reset();
    // A contingência ligada segue como sempre (a pergunta vem na emissão).
    if (!Ponte() || (Config && Config->GetNFContingencia())) return;
    QString doc = Tools->LimpaDoc(documento);
    // O cliente da venda com documento no cadastro: a nota vai com ele.
    if (doc.isEmpty() && idCliente > 1) {
        const auto cliente = NovoClienteModel()->find(idCliente);
        if (cliente && !Tools->LimpaDoc(cliente->GetDOCUMENTO()).isEmpty()) return;
    }
    // As mesmas perguntas da emissão, antes de qualquer transação (uma vez
    // só: o CPF recusado também é resposta).
    if (idCliente > 1 && !doc.isEmpty()) return;
    FConsumidor = TConsumidorPerguntado{};
    QString nome;
    if (doc.isEmpty()) {
        QString digitado;
        if (!Tools->InputDoc(QStringLiteral("CPF do consumidor"), digitado, false, false) ||
            Tools->LimpaDoc(digitado).isEmpty())
            return;
        doc = Tools->LimpaDoc(digitado);
        Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
    } else {
        Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
    }
    FConsumidor = TConsumidorPerguntado{doc, nome};
    documento = doc;
}

bool TNFController::EmiteDaVenda(int idVenda, int modelo, const QString& documento)
{
    int idNF = 0;
    std::shared_ptr<INF> nf;
    // A NFC-e vai à SEFAZ logo a seguir: o que a ponte precisa dela é lido
    // na transação que a grava.
    std::shared_ptr<TDadosNF> lidos;
    // Tentada na transação da venda: gravada com ela (já confirmada), ou não
    // gerada (a venda foi gravada de novo sozinha, com outro número).
    if (FDaVenda.Tentada && (FDaVenda.ID <= 0 || FDaVenda.Venda == idVenda)) {
        TNFDaVenda g = std::exchange(FDaVenda, {});
        MostraMensagensGuardadas(g.Avisos);
        if (g.ID <= 0) return NotaDaVendaNaoGerada(idVenda, modelo, documento, g.Erro, false);
        if (g.Depois) g.Depois();
        idNF = g.ID;
        nf = std::move(g.Nota);
        lidos = std::move(g.Lidos);
    } else {
        TLeituraNaGravacaoNF leitura;
        if (modelo == 65)
            leitura = [&lidos](TQuorDB& db, int id) {
                if (Ponte()) lidos = Ponte()->LeNFParaTransmitir(db, id);
            };
        // A venda já está gravada: a falha da nota (outra estação ainda com o
        // contador preso, um erro de leitura) é dita como tal, nunca como um
        // erro da venda. Uma linha presa pode ser tentada de novo, com a
        // pergunta feita sem nenhuma transação aberta.
        for (;;) {
            QString erro;
            bool conflito = false;
            bool gerada = false;
            try {
                gerada = NovoNFVendaModel()
                             ->VendaEstornadaAceita(FEstornadaAceita)
                             .gera(idVenda, modelo, idNF, documento, &nf, leitura);
            } catch (const std::exception& e) {
                erro = TextoErro(e);
                conflito = TQuorDB::ConflitoDeBloqueio(e);
                idNF = 0;
            }
            if (gerada) break;
            // Venda sem itens: a nota ficou em rascunho, já avisado.
            if (idNF > 0) return false;
            if (conflito &&
                Tools->ConfirmaSim(QStringLiteral("Emissão da NF"),
                                   Linhas({QStringLiteral("A venda nº %1 está GRAVADA.").arg(idVenda),
                                           QStringLiteral("A NF dela ainda não foi gerada: outra estação está com a "
                                                          "numeração das notas presa."),
                                           QString(), QStringLiteral("Tentar gerar a NF de novo agora?")})))
                continue;
            return NotaDaVendaNaoGerada(idVenda, modelo, documento, erro, conflito);
        }
    }
    if (modelo == 55) {
        Modo(2).ID(idNF).Modelo(55).AbreCadastro();
        return true;
    }
    // A NF acabou de ser gravada e lida na mesma transação.
    return TransmiteLida(nf, std::move(lidos), idVenda);
}

bool TNFController::NotaDaVendaNaoGerada(int idVenda, int modelo, const QString& documento, const QString& erro,
                                        bool conflito)
{
    // A venda paga a mais já ouviu o que fazer: a nota dela só sai depois
    // do estorno, e a partida não a oferece em contingência.
    if (!conflito && erro.isEmpty() && !RecusaDaVenda(idVenda).isEmpty()) return false;
    const QString titulo = QStringLiteral("Emissão da NF");
    QStringList linhas{
        QStringLiteral("A venda %1 foi gravada, mas a NF dela não foi gerada: a venda continua sem NF.").arg(idVenda)};
    if (conflito) linhas << QStringLiteral("Outra estação ficou com a numeração das notas presa além da espera.");
    if (modelo == 65) {
        PoeMarcaVendaSemNFCe(idVenda, documento);
        linhas << QStringLiteral("O consumidor ainda não recebeu documento: ao abrir o programa de novo nesta "
                                 "estação, a emissão desta NFC-e em CONTINGÊNCIA OFFLINE é oferecida (o DANFCe sai "
                                 "na hora); ou gere a nota pela lista de vendas.");
    } else {
        linhas << QStringLiteral("Gere a nota pela lista de vendas.");
    }
    // A linha presa já está dita em português; o texto do banco só serve
    // para as outras falhas.
    if (!erro.isEmpty() && !conflito) linhas << QStringLiteral("Erro: ") + erro;
    // Sem erro, o motivo (um item recusado, a venda sem itens) já foi avisado.
    if (!erro.isEmpty() || modelo == 65) Tools->Erro(titulo, Linhas(linhas));
    return false;
}

} // namespace ControleNF
