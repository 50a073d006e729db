#pragma once
// Controlador fiscal: os vocabulários de códigos fiscais que as telas
// oferecem (origem, CST do ICMS/CSOSN, IPI, PIS/COFINS, IBS/CBS, IS, cClassTrib
// de um CST, as regras fiscais), a busca e a descrição de NCM e CEST, e a
// condução das telas de regras fiscais (abrir, carregar as listas de
// referência em segundo plano, salvar uma regra). Não calcula imposto.
//
// Os combos vêm como listas (TListaCombo): a tela as põe no combo com
// PoeNoCombo, cada item com o seu código inteiro como ID.
#include "data/QuorListas.h"
#include "masterdata/dbo.trib.h"
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QStandardItemModel;
class TValorBanco;

// Linhas de uma lista de referência lida pela carga em segundo plano;
// Aberto = a consulta rodou (uma lista não lida é pulada pelos preenchedores).
struct TReferenciaTrib {
    bool Aberto = false;
    QStringList Campos;
    std::vector<std::vector<QString>> Linhas;
    // Texto da coluna de nome campo na linha (vazio quando não há).
    QString Valor(int linha, const QString& campo) const;
};

// As quatro listas de referência do cadastro de regra fiscal, nesta ordem.
struct TReferenciasTrib {
    TReferenciaTrib CFOP;     // COD, DESCR
    TReferenciaTrib CEnq;     // COD
    TReferenciaTrib ANP;      // COD, DESCR
    TReferenciaTrib UF;       // UF, COD
};

// A tela de cadastro de regra fiscal vista pela carga das referências.
class IDestinoReferenciasTrib {
public:
    virtual ~IDestinoReferenciasTrib() = default;
    // Põe as quatro listas nos combos de CFOP, enquadramento do IPI, ANP e UF.
    virtual void PreencheReferencias(const TListaCombo& cfop, const TListaCombo& cenq, const TListaCombo& anp,
                                     const TListaCombo& uf) = 0;
    // Carrega a regra (modo 2), desliga "Carregando" e foca a descrição.
    virtual void MostraCadastro() = 0;
};

// O que o fim da carga precisa da janela principal. A tela de cadastro
// registra a ligação com a janela principal; sem ligação, o resultado é
// descartado como se o usuário tivesse saído da tela.
class IJanelaTrib {
public:
    virtual ~IJanelaTrib() = default;
    // A tela de cadastro de regra fiscal, quando é ela a tela atual (12).
    virtual IDestinoReferenciasTrib* CadastroTribAtual() = 0;
    virtual void DesligaCarregando() = 0;
};
void DefineJanelaTrib(std::shared_ptr<IJanelaTrib> janela);
std::shared_ptr<IJanelaTrib> JanelaTrib();

class IFiscalController {
public:
    virtual ~IFiscalController() = default;

    // Regras fiscais ("CFOP | CST | descrição"), com a regra 1 escolhida.
    virtual TListaCombo CarregaComboBoxTributacoes() = 0;
    // Texto sem brancos nas pontas, letras ASCII em maiúsculas.
    virtual IFiscalController& DefinirBusca(const QString& texto) = 0;
    virtual IFiscalController& DefinirID(int id) = 0;
    virtual IFiscalController& DefinirModo(int modo) = 0;
    virtual IFiscalController& DefinirTrib(std::shared_ptr<ITrib> trib) = 0;
    virtual int GetID() const = 0;
    // NCMs (COD, DESCR) e CESTs (COD, DESCR, NCM) da busca.
    virtual void getNCM(QStandardItemModel& dados) = 0;
    virtual void getCEST(QStandardItemModel& dados) = 0;
    // Descrição do código da busca (vazia quando não acha).
    virtual void findNCM(QString& descricao) = 0;
    virtual void findCEST(QString& descricao) = 0;
    // A tabela de referência não tem linha nenhuma (instalação sem internet)?
    // Falha ao ler conta como não vazia: a busca mostra o próprio erro.
    virtual bool NCMVazio() = 0;
    virtual bool CESTVazio() = 0;
    // Abre a lista de regras (tela 11) no ID; o cadastro (tela 12) no ID e modo.
    virtual void AbreTributacoes() = 0;
    virtual void AbreCadastroTributacao() = 0;
    // Começa a carga das listas de referência do cadastro de regra fiscal.
    virtual void CarregaReferencias() = 0;
    // Fim da carga (na thread da interface).
    virtual void ReferenciasCarregadas(const TReferenciasTrib& referencias) = 0;
    virtual TListaCombo CarregaComboBoxCSTICMS() = 0;
    virtual TListaCombo CarregaComboBoxOrigem() = 0;
    virtual TListaCombo CarregaComboBoxCSTIPI() = 0;
    virtual TListaCombo CarregaComboBoxCSTPISCOFINS() = 0;
    virtual TListaCombo CarregaComboBoxCSTIBSCBS() = 0;
    // Item vazio (-1) e os cClassTrib do CST para o modelo de documento;
    // descricoes (pode ser nulo) recebe "código=descrição".
    virtual TListaCombo CarregaComboBoxCClassTrib(int cst, int modelo, QStringList* descricoes) = 0;
    virtual void ReducoesCClassTrib(const QString& cClassTrib, Currency& pRedIBS, Currency& pRedCBS) = 0;
    virtual TListaCombo CarregaComboBoxCSTIS() = 0;
    // Salva a regra definida; true quando gravou (e abre a lista nela).
    virtual bool SalvaTributacao() = 0;
};

std::shared_ptr<IFiscalController> NovoFiscalController();

// O que a busca de uma tabela de referência vazia diz ao usuário.
QString TextoTabelaReferenciaVazia(const QString& tabela);

// Preenchedores dos combos do cadastro de regra fiscal a partir das listas de
// referência (uma lista não lida dá um combo vazio sem escolha).
TListaCombo PreencheComboCFOP(const TReferenciaTrib& dados);
TListaCombo PreencheComboCEnq(const TReferenciaTrib& dados);
TListaCombo PreencheComboANP(const TReferenciaTrib& dados);
TListaCombo PreencheComboUF(const TReferenciaTrib& dados);

// Condição e parâmetros das buscas de NCM e CEST (para conferência).
struct TConsultaFiscal {
    QString SQL;
    QList<QPair<QString, QString>> Parametros;
};
TConsultaFiscal MontaBuscaNCM(const QString& busca);
TConsultaFiscal MontaBuscaCEST(const QString& busca);
