#pragma once
// Eventos do CT-e: uma linha de CTE_EVENTOS por evento que a SEFAZ registrou
// (cancelamento, carta de correção), com o protocolo, a resposta e o XML do
// evento. A ponte grava depois que a SEFAZ respondeu e quando uma consulta
// traz eventos que ainda não estão guardados, pede a próxima sequência da
// carta de correção e lê o XML para imprimir ou exportar; a tela de eventos
// lista. Grava em qualquer situação do CT-e: aqui não há trava de edição.
//
// TIPO é o código do sistema, não o da SEFAZ: 1 cancelamento, 2 carta de
// correção. SEQUENCIA numera os eventos de um tipo no CT-e a partir de 1 (a
// carta de correção vai até 999; quem recusa é a ponte).
// Cada operação usa o seu próprio TQuorDB. Regra quebrada: aviso e false;
// erro do banco: desfaz e lança EQuor com o local, a frase e o erro.
#include <QDateTime>
#include <QString>
#include <memory>

class QStandardItemModel;

enum TTipoEventoCT : int {
    tecCancelamento = 1,
    tecCartaCorrecao = 2,
};

class ICTEventoModel {
public:
    virtual ~ICTEventoModel() = default;

    // Grava um evento. SEQUENCIA 0 ou menor grava NULL; momento inválido
    // grava a data e a hora de agora no estado da empresa. Chave, descrição,
    // protocolo, motivo e XML em branco gravam NULL. Não procura um evento
    // igual: quem não pode duplicar chama existe antes.
    virtual bool adiciona(int idCTe, int tipo, int sequencia, const QDateTime& momento, int tpAmb,
                          const QString& chave, const QString& descricao, const QString& protocolo, int cStat,
                          const QString& motivo, const QString& xml) = 0;
    // Eventos do CT-e, os mais novos primeiro. Colunas ID, DATA_HORA, TIPO,
    // TIPO_DESCR ("Cancelamento", "Carta de Correção", "-"), SEQUENCIA,
    // CHAVE, DESCR, NPROT, CSTAT, XMOTIVO (sem o XML).
    virtual void get(QStandardItemModel& dados, int idCTe) = 0;
    // A próxima SEQUENCIA do tipo no CT-e (1 para o primeiro; as linhas sem
    // sequência não contam). 1 sem consulta para CT-e ou tipo <= 0.
    virtual int proximaSequencia(int idCTe, int tipo) = 0;
    // O XML guardado do evento; vazio quando não há.
    virtual QString xml(int id) = 0;
    // Existe evento do tipo com a sequência (0 acha o gravado sem sequência).
    virtual bool existe(int idCTe, int tipo, int sequencia) = 0;
};

std::shared_ptr<ICTEventoModel> NovoCTEventoModel();
