#pragma once
// A tabela de eventos de um documento fiscal (CTE_EVENTOS, MDFE_EVENTOS): uma
// linha por evento que a SEFAZ registrou, com o protocolo, a resposta e o XML
// do evento. O modelo de cada tipo diz a tabela, a coluna do documento, o
// nome do documento nas frases e o nome do evento de código 2; o resto é o
// mesmo para os tipos.
//
// Cada operação usa o seu próprio TQuorDB. Regra quebrada: aviso e false;
// erro do banco: desfaz e lança EQuor com o local, a frase e o erro.
#include <QDateTime>
#include <QString>

#include <utility>

class QStandardItemModel;

namespace documento {

// O que muda de um tipo para o outro. Os nomes de tabela e coluna são fixos
// do programa (nunca vêm de fora).
struct TTabelaEventos {
    QString Tabela;     // "CTE_EVENTOS"
    QString Coluna;     // "ID_CTE"
    QString Classe;     // o local dos avisos: "TCTEventoModel"
    QString Documento;  // nas frases: "CT-e"
    QString Evento2;    // o nome do TIPO 2 na lista: "Carta de Correção"
};

class TDocEventoModel {
public:
    explicit TDocEventoModel(TTabelaEventos tabela) : m_Tabela(std::move(tabela)) {}

    // Grava um evento. SEQUENCIA 0 ou menor grava NULL; momento inválido
    // grava a data e a hora de agora no estado da empresa. Chave, descrição,
    // protocolo, motivo e XML em branco gravam NULL.
    bool adiciona(int idDoc, int tipo, int sequencia, const QDateTime& momento, int tpAmb, const QString& chave,
                  const QString& descricao, const QString& protocolo, int cStat, const QString& motivo,
                  const QString& xml);
    // Eventos do documento, os mais novos primeiro. Colunas ID, DATA_HORA,
    // TIPO, TIPO_DESCR ("Cancelamento", Evento2, "-"), SEQUENCIA, CHAVE,
    // DESCR, NPROT, CSTAT, XMOTIVO (sem o XML).
    void get(QStandardItemModel& dados, int idDoc);
    // A próxima SEQUENCIA do tipo no documento (1 para o primeiro; as linhas
    // sem sequência não contam). 1 sem consulta para documento ou tipo <= 0.
    int proximaSequencia(int idDoc, int tipo);
    // O XML guardado do evento; vazio quando não há.
    QString xml(int id);
    // Existe evento do tipo com a sequência (0 acha o gravado sem sequência).
    bool existe(int idDoc, int tipo, int sequencia);

private:
    QString Frase(const char* texto) const;
    TTabelaEventos m_Tabela;
};

// O modelo de eventos de um tipo: a interface dele (ICTEventoModel,
// IMDFEventoModel, com as mesmas operações) sobre o modelo comum.
template <class IModelo>
class TEventosDoTipo final : public IModelo {
public:
    explicit TEventosDoTipo(TTabelaEventos tabela) : m_Comum(std::move(tabela)) {}
    bool adiciona(int idDoc, int tipo, int sequencia, const QDateTime& momento, int tpAmb, const QString& chave,
                  const QString& descricao, const QString& protocolo, int cStat, const QString& motivo,
                  const QString& xml) override
    {
        return m_Comum.adiciona(idDoc, tipo, sequencia, momento, tpAmb, chave, descricao, protocolo, cStat, motivo, xml);
    }
    void get(QStandardItemModel& dados, int idDoc) override { m_Comum.get(dados, idDoc); }
    int proximaSequencia(int idDoc, int tipo) override { return m_Comum.proximaSequencia(idDoc, tipo); }
    QString xml(int id) override { return m_Comum.xml(id); }
    bool existe(int idDoc, int tipo, int sequencia) override { return m_Comum.existe(idDoc, tipo, sequencia); }

private:
    TDocEventoModel m_Comum;
};

} // namespace documento
