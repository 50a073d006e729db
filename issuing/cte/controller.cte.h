#pragma once
// Controlador de CT-e: o objeto pelo qual as telas do CT-e (modelo 57) e do
// CT-e OS (modelo 67) agem sobre um CT-e gravado. Abre a lista e a edição,
// grava um registro, exclui o rascunho e faz cada operação que fala com a
// SEFAZ ou imprime, com as confirmações, os textos de andamento e as
// mensagens que o usuário vê. O trabalho é dos modelos de CT-e e de eventos e
// das operações de CT-e da ponte fiscal.
//
// Um controlador novo (NovoCTController) a cada cadeia de chamadas; ele não
// guarda nada entre uma chamada e outra além dos quatro valores de passagem.
//
// A ponte fiscal e a janela principal entram por duas interfaces pequenas:
// sem ponte registrada o controlador usa a ponte global (Dox); sem janela
// registrada não há camada "Carregando" nem troca de tela. Os testes
// registram as suas imitações.
#include "data/QuorConfigPapel.h"
#include "data/QuorTelaId.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/dbo.cte_retorno.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// As operações da ponte fiscal que o controlador de CT-e usa. Nenhuma mostra
// diálogo: o resultado e a mensagem voltam a quem chama.
class IPonteCT {
public:
    virtual ~IPonteCT() = default;
    // Confere, trava, monta, assina, grava o que vai, transmite e grava a
    // resposta; true quando autorizado.
    virtual bool TransmiteCTe(int id, TRetornoCT& retorno) = 0;
    // Situação na SEFAZ; não grava o CT-e (quem chama grava o retorno).
    virtual bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) = 0;
    virtual bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) = 0;
    virtual bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) = 0;
    // DACTE do CT-e guardado (rascunho sem XML sai como pré-visualização).
    virtual bool ImprimeCTe(int id, QString& mensagem) = 0;
    // XML guardados (o do cancelamento também) e o PDF na pasta.
    virtual bool ExportaCTe(int id, const QString& pasta, QString& mensagem) = 0;
    // Documento de um evento guardado (tipo 1 cancelamento, 2 carta de correção).
    virtual bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) = 0;
    virtual bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;
    // XML e DACTE do CT-e autorizado para o endereço.
    virtual bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) = 0;
    // E-mail pela conta do programa, com anexos.
    virtual bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto,
                            const QStringList* corpo, const QStringList& anexos, QString& mensagem) = 0;
};

// O que o controlador pede da janela principal.
class IJanelaCT {
public:
    virtual ~IJanelaCT() = default;
    // Abre a tela com o registro e o modo de abertura.
    virtual void AbreTela(TTelaId tela, int id, int modo) = 0;
    // Camada "Carregando" com o título (desligada com ligado false).
    virtual void Carregando(bool ligado, const QString& titulo) = 0;
    // Linha de detalhe da camada "Carregando" (repintada na hora).
    virtual void DetalheCarregando(const QString&) {}
};

void DefinePonteCT(std::shared_ptr<IPonteCT> ponte);
void DefineJanelaCT(std::shared_ptr<IJanelaCT> janela);
// A registrada; sem ponte registrada, a que passa para Dox (nula sem Dox).
std::shared_ptr<IPonteCT> PonteCT();
// A registrada (nula quando não há).
std::shared_ptr<IJanelaCT> JanelaCT();

class ICTController {
public:
    virtual ~ICTController() = default;

    // Lista (39 CT-e, 41 CT-e OS) e edição (40 CT-e, 42 CT-e OS).
    virtual void AbreLista() = 0;
    virtual void AbreCadastro() = 0;
    // 1 novo, 2 edição.
    virtual ICTController& SetModo(int modo) = 0;
    virtual ICTController& SetID(int id) = 0;
    // 57 CT-e, 67 CT-e OS.
    virtual ICTController& SetModelo(int modelo) = 0;
    virtual ICTController& SetCT(std::shared_ptr<ICT> ct) = 0;
    // Grava o CT-e dado na ação do modo (1 inclui, 2 altera).
    virtual bool Salva() = 0;
    // Inclui o CT-e dado; id = o ID novo.
    virtual bool SalvaNovo(int& id) = 0;
    // Exclui o rascunho (com a liberação do Suporte).
    virtual bool Exclui(int id) = 0;

    // Transmite; autorizado, copia para a exportação automática e imprime.
    virtual bool Transmite(int id) = 0;
    virtual bool Imprime(int id) = 0;
    virtual bool Consulta(int id) = 0;
    virtual bool Cancela(int id) = 0;
    virtual bool CartaCorrecao(int id) = 0;
    virtual bool ImprimeEvento(int id, int idEvento, int tipo) = 0;
    virtual bool ExportaEvento(int id, int idEvento, int tipo) = 0;
    // XML e PDF do CT-e numa pasta escolhida.
    virtual bool Exporta(int id) = 0;
    // Importação de XMLs de CT-e próprios escolhidos pelo usuário.
    virtual bool ImportaXML(int modelo) = 0;
    // Rascunho novo copiado do CT-e; novoId = o rascunho.
    virtual bool Clona(int id, int& novoId) = 0;
    // XML e DACTE do CT-e autorizado por e-mail.
    virtual bool EnviaEmail(int id) = 0;
    // XMLs de um mês (inicio..fim) para a contabilidade.
    virtual bool EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim) = 0;
    // Uma vez por abertura do programa: o mês anterior de cada modelo ativo
    // que ainda não foi para a contabilidade.
    virtual void VerificaContabilidade() = 0;
};

std::shared_ptr<ICTController> NovoCTController();

// A classe fica à vista das unidades que a completam
// (controller.cte_importa.cpp e controller.cte_contabilidade.cpp).
class TCTController final : public ICTController {
public:
    TCTController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TCTController(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigFiscal> fiscal)
        : Config(std::move(empresa), std::move(fiscal))
    {
    }

    void AbreLista() override;
    void AbreCadastro() override;
    ICTController& SetModo(int modo) override;
    ICTController& SetID(int id) override;
    ICTController& SetModelo(int modelo) override;
    ICTController& SetCT(std::shared_ptr<ICT> ct) override;
    bool Salva() override;
    bool SalvaNovo(int& id) override;
    bool Exclui(int id) override;
    bool Transmite(int id) override;
    bool Imprime(int id) override;
    bool Consulta(int id) override;
    bool Cancela(int id) override;
    bool CartaCorrecao(int id) override;
    bool ImprimeEvento(int id, int idEvento, int tipo) override;
    bool ExportaEvento(int id, int idEvento, int tipo) override;
    bool Exporta(int id) override;
    bool ImportaXML(int modelo) override;
    bool Clona(int id, int& novoId) override;
    bool EnviaEmail(int id) override;
    bool EnviaContabilidade(int modelo, const QDate& inicio, const QDate& fim) override;
    void VerificaContabilidade() override;

private:
    // O CT-e do ID; avisa "CT-e não encontrado!" com o título e devolve
    // nullptr quando não existe.
    std::shared_ptr<ICT> Carrega(int id, const QString& titulo);
    // Cópia do CT-e recém-autorizado na pasta da exportação automática,
    // quando o modelo está na lista configurada.
    void ExportaAutomatico(int id, int modelo);
    // Uma correção da carta (número da correção nos títulos); false quando o
    // usuário desiste no grupo, no campo ou no valor.
    bool PedeCorrecao(int numero, TCorrecaoCT& correcao);

    // Pacote da contabilidade do mês da data (controller.cte_contabilidade.cpp).
    bool MontaPacote(int modelo, bool automatico, QString& mensagem, const QDate& data);
    bool RegistraEnvioApi(int modelo, bool enviado);
    static int64_t TamanhoArquivo(const QString& arquivo);
    void MostraProgresso(const QString& texto);

    int FModo = 0;
    int FID = 0;
    int FModelo = 57;
    std::shared_ptr<ICT> FCT;
    // Configurações que a classe lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};
