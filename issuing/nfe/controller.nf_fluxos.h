#pragma once
// O controlador de NF por dentro: a classe e os apoios que os fluxos dividem.
// Só os arquivos do controlador o incluem: controller.nf.cpp (as operações
// sobre uma nota gravada e as fábricas), controller.nf_envio.cpp (a
// transmissão, a contingência e a substituta), controller.nf_venda.cpp (a nota
// da venda do caixa), controller.nf_consulta.cpp (a consulta),
// controller.nf_retomada.cpp (o que a partida retoma) e controller.nf_danfce.cpp
// (as marcas do que o consumidor ainda não recebeu).
#include "issuing/nfe/controller.nf.h"

#include "data/QuorApresentador.h"
#include "data/QuorConfigPapel.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/nfe/controller.nf_contabilidade.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_import.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_venda.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "masterdata/model.cliente.h"
#include "platform/ArquivoPrivado.h"
#include "platform/EstadosBR.h"
#include "platform/PastaPrograma.h"
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

#include <functional>
#include <vector>

namespace ControleNF {

extern const QString Quebra;
std::shared_ptr<IPonteNF>& Ponte();
std::shared_ptr<IJanelaNF>& Janela();
QString Linhas(const QStringList& linhas);
int& OperacoesEmAndamento();
// A camada "Carregando" da janela registrada; conta a operação enquanto a
// camada está ligada (também sem janela).
TMostraCarregando Carregando();

// Liga a camada "Carregando" enquanto vive; desliga em qualquer saída.
class TCarregando : public TCarregandoDocumento {
public:
    explicit TCarregando(const QString& situacao) : TCarregandoDocumento(Carregando(), situacao) {}
};

extern const QString SemPonte;

// O prazo da troca com a SEFAZ na venda do caixa, em milissegundos.
int PrazoBalcaoMs(int segundos);

// As marcas do que o consumidor ainda não recebeu (controller.nf_danfce.cpp).
QString PastaDANFCeAEntregar();
QString MarcaDANFCe(int idNF);
void PoeMarcaDANFCe(int idNF);
void TiraMarcaDANFCe(int idNF);
// A marca do DANFCe foi posta por outra estação (veio com a pasta do
// programa copiada)? A que não diz a estação segue a regra do computador; a
// de uma versão anterior, que não diz nem o computador, é desta pasta.
bool MarcaDANFCeDeOutraEstacao(int idNF);
// Tira a marca de outra estação da fila desta, sem apagá-la: ela vai para
// PastaMarcasDeOutrasEstacoes. false quando ficou onde estava.
bool GuardaMarcaDANFCeDeOutraEstacao(int idNF);
QString PastaMarcasDeOutrasEstacoes();
// A marca diz que foi posta neste computador (a de uma versão anterior não diz)?
bool MarcaDANFCeDestaMaquina(int idNF);
// A pasta é a cópia de outro caixa: as marcas dela que não dizem a estação
// (DANFCe a entregar, vendas sem NFC-e, substitutas) passam a dizer a
// identidade que a pasta tinha, a daquele caixa; nenhuma é apagada.
void CarimbaMarcasDaPasta(const QString& idAnterior);
bool NotaSemDesfecho(int idNF);
QString PastaVendasSemNFCe();
void PoeMarcaVendaSemNFCe(int idVenda, const QString& documento);
void TiraMarcaVendaSemNFCe(int idVenda);
QString RecusaDaVenda(int idVenda);
std::vector<std::pair<int, QString>> MarcasVendasSemNFCe();
std::vector<int> IdsDasMarcas(const QString& pasta);
std::vector<int> MarcasDANFCe();
QString PastaSubstitutasNaoGeradas();
bool PoeMarcaSubstitutaNaoGerada(int idPrimeira);
void TiraMarcaSubstitutaNaoGerada(int idPrimeira);
std::vector<int> MarcasSubstitutasNaoGeradas();

// A marca enquanto o fluxo roda, posta só pela estação dona da nota: sai no
// fim dele quando a nota terminou (o que não deu certo já foi dito ao
// usuário); a nota sem desfecho a guarda para a partida, e uma parada no
// meio também. Quando outra operação tinha a nota (outra estação, o envio em
// segundo plano), esta não a teve: a marca posta agora sai (a de antes fica).
class TDANFCeAEntregar {
public:
    TDANFCeAEntregar(int idNF, bool daqui) : m_id(daqui ? idNF : 0)
    {
        if (m_id <= 0) return;
        m_existia = QFile::exists(MarcaDANFCe(m_id));
        PoeMarcaDANFCe(m_id);
    }
    // A resposta da transmissão: diz se a nota foi tomada e, lido na
    // transação que gravou a resposta, se ela segue sem desfecho.
    void Resposta(const TRetornoNF& retorno)
    {
        m_ocupada = retorno.Ocupada;
        m_semDesfecho = retorno.SemDesfecho;
    }
    ~TDANFCeAEntregar()
    {
        if (m_id <= 0) return;
        if (m_ocupada) {
            if (!m_existia) TiraMarcaDANFCe(m_id);
            return;
        }
        const bool semDesfecho = m_semDesfecho >= 0 ? m_semDesfecho == 1 : NotaSemDesfecho(m_id);
        if (!semDesfecho) TiraMarcaDANFCe(m_id);
    }
    TDANFCeAEntregar(const TDANFCeAEntregar&) = delete;
    TDANFCeAEntregar& operator=(const TDANFCeAEntregar&) = delete;

private:
    int m_id;
    bool m_existia = false;
    bool m_ocupada = false;
    int m_semDesfecho = -1;
};

class TNFController final : public TControladorDocumento<INFController> {
    // A partida oferece a contingência da NFC-e que a venda deixou em rascunho.
    friend void ::RetomaVendasInterrompidasNFCe(int pdv);
    // A partida retoma as notas enviadas sem desfecho.
    friend std::vector<int> RetomaEnviosInterrompidos(TNFController& controlador);

public:
    TNFController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TNFController(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigFiscal> fiscal)
        : Config(std::move(empresa), std::move(fiscal))
    {
    }

    void AbreLista() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? TTelaId::NFe : TTelaId::NFCe, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? TTelaId::NFeCadastro : TTelaId::NFCeCadastro, FID, FModo);
    }
    INFController& Modelo(int modelo) override
    {
        FModelo = modelo;
        return *this;
    }
    INFController& NF(std::shared_ptr<INF> nf) override
    {
        FNF = std::move(nf);
        return *this;
    }
    INFController& VendaEstornadaAceita(bool aceita) override
    {
        FEstornadaAceita = aceita;
        return *this;
    }
    bool Salva() override { return NovoNFModel()->DefinirAcao(FModo).DefinirNF(FNF).salvar(); }
    bool Insere(int& id) override { return NovoNFModel()->DefinirAcao(1).DefinirNF(FNF).salvar(id); }
    bool Transmite(int id) override;
    bool Imprime(int id, int formato) override;
    bool Consulta(int id) override;
    bool EmiteDaVenda(int idVenda, int modelo, const QString& documento) override;
    bool GeraDaVendaNaTransacao(TQuorDB& db, int idVenda, int idCliente, int modelo, const QString& documento) override;
    void PerguntaConsumidorDaVenda(int idCliente, QString& documento) override;
    bool Cancela(int id) override;
    bool Inutiliza(int id) override;
    bool InutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                            const QString& justificativa) override;
    bool PerguntaEInutilizaNumeracao(int modelo, const QString& serie, int inicio, int fim,
                                     const QString& porque) override;
    // A consulta; sem mostraDesfecho, o desfecho só é gravado (quem chama diz
    // ao operador o que vem depois); a falha da consulta é dita sempre.
    bool ConsultaNF(int id, bool mostraDesfecho);
    bool CartaCorrecao(int id) override;
    bool ImprimeEvento(int id, int idEvento, int tipo) override;
    bool ExportaEvento(int id, int idEvento, int tipo) override;
    bool Exclui(int id) override;
    bool VinculaVenda(int id, int idVenda) override;
    bool DesvinculaVenda(int id, int idVenda) override;
    bool GeraChave(int modelo, int serie, int numero, const QDate& periodo, int& id) override;
    bool EnviaEmail(int id) override;
    bool ImportaXML(int modelo) override;
    bool Exporta(int id) override;
    bool Clona(int id, int& novoID) override;
    bool EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim) override
    {
        return EnviaContabilidadeNF(modelo, inicio, fim);
    }
    void VerificaContabilidade() override { VerificaContabilidadeNF(); }

private:
    // A NF do ID; avisa e devolve nullptr quando não existe.
    std::shared_ptr<INF> Carrega(int id, const QString& titulo);
    // A NF com versão aberta (enviada e aguardando a confirmação da SEFAZ, ou
    // na fila da contingência) não é excluída nem inutilizada: avisa por quê
    // (acao: "excluída", "inutilizada") e devolve true.
    static bool RecusaComVersaoAberta(const INF& nf, const QString& titulo, const QString& acao);
    // A transmissão de uma NF já lida (nf->GetID() == 0: não encontrada).
    // lidos: o que a ponte leu da nota na transação que a gravou (nulo: a
    // ponte lê pelo ID); deixado de lado quando o fluxo grava na nota antes.
    // vendaBalcao: a venda do caixa (a troca com a SEFAZ tem o prazo do
    // caixa, e sem desfecho nele a venda sai em contingência com o número
    // seguinte); 0 fora do caixa.
    // retomada: a retomada de uma nota enviada sem desfecho na partida (o
    // número e a venda dela abrem cada aviso); a de outra estação
    // (retomada->DestaEstacao falso) só grava o desfecho: o DANFCe é da
    // estação onde o consumidor está.
    bool TransmiteLida(const std::shared_ptr<INF>& nf, std::shared_ptr<TDadosNF> lidos = nullptr,
                       int vendaBalcao = 0, const TNFInterrompida* retomada = nullptr);
    void ExportaAutomatico(int id, int modelo);
    // NFC-e assinada em contingência offline e o DANFCe dela impresso.
    // daqui: a nota é desta estação (só a dona guarda a marca do DANFCe).
    bool EmiteEmContingencia(int id, const QString& titulo, bool daqui = true);
    // A venda da NFC-e sem desfecho no prazo do caixa sai numa NFC-e nova, com
    // o número seguinte, em contingência offline; a primeira fica para a
    // resolução em segundo plano (ResolveSubstituicoesNF).
    bool SubstituiEmContingencia(const std::shared_ptr<INF>& nf, int idVenda, const QString& titulo);
    // A substituta não pôde ser gerada (a numeração presa por outra estação
    // além da espera): a venda está gravada e a primeira segue à espera do
    // desfecho; a estação fica marcada e o operador lê o que houve e o que
    // fazer. Sempre false.
    bool SubstitutaNaoGerada(const std::shared_ptr<INF>& primeira, int idVenda, const QString& titulo,
                             const QString& erro, bool conflito);
    // Na partida: a primeira NFC-e das vendas marcadas por SubstitutaNaoGerada
    // é consultada; autorizada, o DANFCe dela sai; sem autorização, a
    // substituta em contingência é oferecida de novo.
    void RetomaSubstitutasNaoGeradas(const QString& titulo);

    int FModelo = 65;
    std::shared_ptr<INF> FNF;
    bool FEstornadaAceita = false;
    // A nota gravada na transação da venda (GeraDaVendaNaTransacao), à
    // espera de EmiteDaVenda.
    struct TNFDaVenda {
        bool Tentada = false;
        int Venda = 0;
        int ID = 0;
        std::shared_ptr<INF> Nota;
        std::shared_ptr<TDadosNF> Lidos;
        std::function<void()> Depois;
        QString Erro;
        // Os avisos da geração, guardados enquanto a transação da venda
        // segurava as linhas; mostrados depois da confirmação.
        std::vector<TMensagemGuardada> Avisos;
    } FDaVenda;
    // O consumidor perguntado antes do fechamento (PerguntaConsumidorDaVenda):
    // o documento e o nome que vão na nota da venda.
    struct TConsumidorPerguntado {
        QString Documento;
        QString Nome;
    };
    std::optional<TConsumidorPerguntado> FConsumidor;
    // A nota da venda já gravada não pôde ser gerada: o operador lê que a
    // venda está gravada e o que acontece com a nota (a NFC-e fica marcada
    // para a emissão oferecida na partida). Sempre false.
    bool NotaDaVendaNaoGerada(int idVenda, int modelo, const QString& documento, const QString& erro, bool conflito);
    // Configurações que a classe lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};

std::vector<int> RetomaEnviosInterrompidos(TNFController& controlador);

} // namespace ControleNF
