#pragma once
// Controlador de NF: os fluxos que o usuário dispara sobre uma nota gravada
// (gravar, transmitir com a exportação automática e a impressão, imprimir,
// consultar) e a NF feita de uma venda. Cada fluxo carrega a nota de novo,
// pergunta o que precisa pelo Tools, chama uma operação da ponte fiscal e
// mostra o resultado.
//
// A ponte fiscal e a janela principal entram por duas interfaces pequenas,
// registradas por quem as tem (a janela, no início do programa; os testes,
// com as suas imitações).
#include "data/QuorTelaId.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_retorno.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TQuorDB;
// O que a ponte lê de uma NF para transmiti-la (definido pela ponte).
struct TDadosNF;

// As operações da ponte fiscal que os fluxos de NF usam.
class IPonteNF {
public:
    virtual ~IPonteNF() = default;
    // Monta, assina e transmite; grava a resposta na nota; true quando autorizada.
    virtual bool TransmiteNF(int id, TRetornoNF& retorno) = 0;
    // O que a transmissão da NF lê, lido na transação que acabou de criá-la
    // (a NF da venda; db aberto, ainda sem confirmar): a transmissão logo a
    // seguir não abre outra transação só para relê-la, e o que uma nota
    // nova ainda não tem (versão enviada, duplicata, referência, volume)
    // nem é procurado. Nulo quando a ponte não aproveita a leitura (ou ela
    // falhou: a transmissão lê de novo); nunca lança, para não desfazer a
    // gravação de quem chama.
    virtual std::shared_ptr<TDadosNF> LeNFParaTransmitir(TQuorDB& db, int id);
    // A NF lida por LeNFParaTransmitir tem versão sem desfecho ou guardada em
    // contingência (NFComEnvioPendente), pelo que a leitura trouxe; vazio
    // quando a ponte não sabe dizer (quem pergunta lê no banco).
    virtual std::optional<bool> EnvioPendenteNaLeitura(const TDadosNF& dados);
    // TransmiteNF com o que LeNFParaTransmitir leu (nulo: lê pelo ID). A
    // versão da nota lida ali vale como trava: se a NF mudou depois, nada é
    // enviado e o retorno diz que ela foi alterada.
    virtual bool TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno);
    // TransmiteNFLida com um prazo para a troca inteira (envio, consulta da
    // resposta perdida), em milissegundos: a venda do caixa. Sem desfecho no
    // prazo, a versão fica "enviando" e o retorno diz TalvezAutorizada; nenhum
    // reenvio espera dentro do prazo. Sem versão própria, é TransmiteNFLida.
    virtual bool TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno);
    // A NFC-e da venda do caixa lida por LeNFParaTransmitir, ainda na
    // transação que a grava (db aberto, sem confirmar): o documento montado e
    // assinado e a versão que vai gravados nela (a NF em "transmitindo" com a
    // emissão e a chave; o envio com o texto assinado e a posse desta
    // estação), para serem confirmados com a venda; TransmiteNFNoPrazo com
    // estes dados, depois da confirmação, manda exatamente essa versão. false
    // quando nada foi gravado (a ponte não faz isso, ou a montagem ou a
    // assinatura falhou: a transmissão depois tenta de novo e diz o erro). O
    // erro do banco sobe.
    virtual bool RegistraEnvioNaTransacao(TQuorDB& db, TDadosNF& dados);
    // NFC-e assinada em contingência offline e guardada para a transmissão em
    // segundo plano (nada é enviado); true quando ficou guardada. Enquanto a
    // ponte não tem a contingência, responde que não está disponível.
    virtual bool EmiteContingenciaNF(int id, TRetornoNF& retorno);
    // formato 0: pelo modelo; 1: cupom 80 mm; 2: folha A4.
    virtual bool ImprimeNF(int id, int formato, QString& mensagem) = 0;
    virtual bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) = 0;
    virtual bool ExportaNF(int id, const QString& pasta, QString& mensagem) = 0;
    virtual bool CancelaNF(int id, const QString& justificativa, QString& mensagem) = 0;
    // Cancelamento por substituição (evento 110112) da NFC-e autorizada, com
    // a chave da NFC-e que a substituiu na mesma venda. Sem versão própria,
    // responde que não está disponível.
    virtual bool CancelaSubstituicaoNF(int id, const QString& chaveSubstituta, const QString& justificativa,
                                       QString& mensagem);
    virtual bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) = 0;
    // Faixa de números que não tem NF na lista. Sem versão própria, responde
    // que não está disponível.
    virtual bool InutilizaNumeracaoNF(int modelo, const QString& serie, int inicio, int fim,
                                      const QString& justificativa, QString& mensagem);
    virtual bool CartaCorrecaoNF(int id, const QString& texto, QString& mensagem) = 0;
    virtual bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) = 0;
    virtual bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;
    // Chave de acesso que o número teria (gerador de chaves): sem banco e sem rede.
    virtual bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                             QString& mensagem) = 0;
    // PDF e XML de uma nota autorizada por e-mail. Enquanto a ponte não tem
    // o envio, a operação responde que não está disponível.
    virtual bool EnviaEmailNF(int id, const QString& endereco, QString& mensagem);
    // E-mail pela conta do programa (o segundo endereço vai junto quando é
    // válido); falha com endereço inválido, anexo que falta ou erro no envio.
    virtual bool EnviaEmail(const QString& para, const QString& segundo, const QString& assunto,
                            const QStringList& corpo, const QStringList& anexos, QString& mensagem);
};

// O que os fluxos pedem da janela principal.
class IJanelaNF {
public:
    virtual ~IJanelaNF() = default;
    // Abre a tela com o registro e o modo de abertura.
    virtual void AbreTela(TTelaId tela, int id, int modo) = 0;
    // Camada "Carregando" com a linha de situação (desligada com ligado false).
    virtual void Carregando(bool ligado, const QString& situacao) = 0;
    // Linha de detalhe da camada "Carregando" (repintada na hora).
    virtual void DetalheCarregando(const QString&) {}
};

void DefinePonteNF(std::shared_ptr<IPonteNF> ponte);
void DefineJanelaNF(std::shared_ptr<IJanelaNF> janela);
// As registradas (nulas quando não há).
std::shared_ptr<IPonteNF> PonteNF();
std::shared_ptr<IJanelaNF> JanelaNF();
// Um fluxo de NF do usuário (transmissão, consulta, evento) está em andamento
// nesta estação (o envio em segundo plano espera ele acabar).
bool OperacaoNFEmAndamento();

// Na partida, o que uma venda do caixa deste PDV deixou pelo meio quando o
// programa parou (queda, fechado à força): o DANFCe que não saiu é oferecido
// para impressão, e a NFC-e que ficou em rascunho, para a emissão em
// contingência offline (feita nesta máquina, sem esperar a SEFAZ).
void RetomaVendasInterrompidasNFCe(int pdv);
// As NF (NF-e e NFC-e) enviadas sem desfecho: a partida retoma cada uma (a
// consulta da chave, o mesmo documento se a SEFAZ não o tiver) até ela
// terminar. RetomaVendasInterrompidasNFCe começa por aqui.
void RetomaNFsInterrompidas();
// Registra esta estação no banco na partida (RegistraEstacao). Quando a
// pasta é o clone de outro caixa aberto, ela fica com uma identidade sua e
// as marcas da pasta (DANFCe a entregar, vendas sem NFC-e: as daquele caixa)
// saem; volta então o aviso para a loja, uma vez ("" no caso de sempre).
// Lança a falha do banco.
QString RegistraEstacaoNaPartida(TQuorDB& db);

class INFController {
public:
    virtual ~INFController() = default;
    // Tela da lista (30 NF-e, 29 NFC-e) e da edição (32 NF-e, 31 NFC-e).
    virtual void AbreLista() = 0;
    virtual void AbreCadastro() = 0;
    virtual INFController& Modo(int modo) = 0;
    virtual INFController& ID(int id) = 0;
    virtual INFController& Modelo(int modelo) = 0;
    virtual INFController& NF(std::shared_ptr<INF> nf) = 0;
    // Grava a NF definida na operação do modo (1 inclui, 2 altera).
    virtual bool Salva() = 0;
    virtual bool Insere(int& id) = 0;
    virtual bool Transmite(int id) = 0;
    virtual bool Imprime(int id, int formato) = 0;
    virtual bool Consulta(int id) = 0;
    // Cancelamento, inutilização, carta de correção e documentos de evento.
    virtual bool Cancela(int id) = 0;
    virtual bool Inutiliza(int id) = 0;
    // Inutilização de números sem NF na lista (série, primeiro e último
    // número, justificativa de 15 a 255 caracteres), sem perguntas: o
    // resultado é mostrado ao usuário.
    virtual bool InutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                                    const QString& justificativa) = 0;
    // A mesma, com as perguntas de sempre: a confirmação (os números nunca
    // mais se usam), aberta pelo porquê quando há, e a justificativa. A
    // lista (com a série e a faixa dadas pelo usuário) e a partida (com os
    // números que nenhuma nota vai usar) chamam esta.
    virtual bool PerguntaEInutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                                             const QString& porque = QString()) = 0;
    virtual bool CartaCorrecao(int id) = 0;
    virtual bool ImprimeEvento(int id, int idEvento, int tipo) = 0;
    virtual bool ExportaEvento(int id, int idEvento, int tipo) = 0;
    // Exclusão (só rascunho ou rejeitada, com o Suporte) e o vínculo com a venda
    // (vincular é do usuário; desvincular, do Suporte).
    virtual bool Exclui(int id) = 0;
    virtual bool VinculaVenda(int id, int idVenda) = 0;
    virtual bool DesvinculaVenda(int id, int idVenda) = 0;
    // Venda fechada no caixa: rascunho da nota pela venda; NFC-e sai na
    // hora, NF-e abre na tela de edição.
    virtual bool EmiteDaVenda(int idVenda, int modelo, const QString& documento) = 0;
    // A venda estornada (inteira ou em parte) só ganha nota nova quando o
    // usuário aceitou isso (a pergunta vem antes): sem o aceite, a nota que a
    // encontra estornada na própria transação não é gerada.
    virtual INFController& VendaEstornadaAceita(bool aceita) = 0;
    // A nota da venda gravada na transação aberta de quem fecha a venda (db,
    // sem confirmar), para a venda e a nota serem confirmadas juntas: a venda
    // idVenda, do cliente idCliente, acabou de ser incluída nessa transação
    // (ainda não tem nota, e ninguém mais a vê). false
    // quando a nota não ficou completa: quem chama desfaz a transação inteira
    // e fecha a venda sem ela. Um conflito com outra estação sobe como
    // exceção, para quem chama repetir o fechamento inteiro (e, fechada a
    // venda sem a nota depois dele, EmiteDaVenda a gera na transação própria).
    // Depois da confirmação, EmiteDaVenda deste mesmo objeto com a mesma venda
    // segue com esta nota (sem gerar outra) ou, quando ela falhou, mostra o
    // erro e responde false.
    virtual bool GeraDaVendaNaTransacao(TQuorDB& db, int idVenda, int idCliente, int modelo,
                                        const QString& documento) = 0;
    // A NFC-e da venda do caixa no envio normal: o CPF do consumidor (e o
    // nome) perguntado antes do fechamento, sem nenhuma transação aberta,
    // quando a nota não teria documento (documento vazio e o cliente sem
    // ele); documento volta com o que vai na nota. As respostas seguem com
    // este objeto: GeraDaVendaNaTransacao grava a nota já com elas, e
    // EmiteDaVenda da mesma venda não pergunta de novo.
    virtual void PerguntaConsumidorDaVenda(int idCliente, QString& documento) = 0;
    // Gerador de chaves: cria a nota "transmitindo", sem itens, do número
    // (modelo, série, número, mês) com a chave que a ponte monta; id = a nota
    // criada, ou a que já tinha a chave.
    virtual bool GeraChave(int modelo, int serie, int numero, const QDate& periodo, int& id) = 0;
    // PDF e XML da nota autorizada por e-mail ao cliente (ou ao endereço digitado).
    virtual bool EnviaEmail(int id) = 0;
    // Importação de XMLs de NF escolhidos pelo usuário, com o relatório por arquivo.
    virtual bool ImportaXML(int modelo) = 0;
    // XML e PDF da nota numa pasta escolhida.
    virtual bool Exporta(int id) = 0;
    // Rascunho novo copiado da nota; novoID = o rascunho.
    virtual bool Clona(int id, int& novoID) = 0;
    // XMLs de um mês inteiro (inicio..fim) para a contabilidade, pela lista de notas.
    virtual bool EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim) = 0;
    // Uma vez por abertura do programa: o mês anterior de cada modelo ativo
    // que ainda não foi para a contabilidade.
    virtual void VerificaContabilidade() = 0;
};

std::shared_ptr<INFController> NovoNFController();
